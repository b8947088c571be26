#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/key_combo.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/registers/tipos_pagamento.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <functional>

namespace kolva {

// The shortcut box: read-only, every key pressed in it goes to the window.
class AtalhoEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(QKeyEvent*)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Payment types: the list by order, adding and editing with the shortcut key, picture, term
// and fee, account and fiscal data; each type keeps a paying source under its name.
class TfrmCadTiposPagamento : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCadTiposPagamento(QWidget* parent = nullptr);

    QLineEdit* edNome;
    QSpinBox* seOrdem;
    AtalhoEdit* edAtalho;
    QLabel* ImageProd;
    QPushButton* btCaptura;
    QCheckBox* chkPrazo;
    QSpinBox* sePrazo;
    QLineEdit* seTaxa;
    QCheckBox* chkConfirmarAuto;
    ui::KeyCombo* cbContaCorrente;
    QLineEdit* edSigla;
    QCheckBox* cbSempreExportar;
    QCheckBox* cbTEF;
    QComboBox* cbCodPagamento;
    QComboBox* cbBandeira;
    QLineEdit* edCNPJ;
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;
    QPushButton* btSair;
    QTableView* grdTipos;
    ui::RowTableModel& lista() { return lista_; }

    int teclaAtalho = 0; // ATALHO of the shortcut shown

    void btNovoClick();
    void btEditarClick();
    void btConfirmarClick();
    void btExcluirClick();
    void btCapturaClick();
    void edAtalhoKeyDown(QKeyEvent* event);
    void chkPrazoClick();

protected:
    void FormShow() override;
    void FormHide() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int linhaAtual() const;
    void mostraImagem(int row);
    bool emEdicao() const;

    ui::RowTableModel lista_;
    int codEditado_ = 0;
    std::optional<QByteArray> imagem_;
};

} // namespace kolva
