#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/shell/permissoes.h"
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <array>

namespace kolva {

// "Permissões de Usuários do Sistema": the permission rows of employees and waiters.
class TfrmPermissoes : public ui::Form {
    Q_OBJECT
public:
    // Works on `banco` when given, otherwise on the login form's connection.
    explicit TfrmPermissoes(QWidget* parent = nullptr);

    QTableView* DBGrid1;
    std::array<QCheckBox*, permissoes::NumCaixas> caixas{};
    QCheckBox* caixa(permissoes::Caixa c) const { return caixas[c]; }
    QPushButton* btNovo;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;
    QPushButton* btSair;

    permissoes::PermissoesModel& model() { return model_; }

    void btNovoClick();
    void btConfirmarClick();
    void btSairClick();
    void CaixaClick(permissoes::Caixa c);

protected:
    void FormShow() override;
    void FormHide() override;

private:
    db::Connection& banco();
    void leLista(int manterCod = 0);
    void linhaMudou();

    permissoes::PermissoesModel model_;
    int codCarregado_ = 0; // permissoes.COD of the row the boxes show
};

} // namespace kolva
