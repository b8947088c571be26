#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/shell/contas_vencer.h"
#include <QTreeWidget>
#include <optional>

class QMenu;
class QAction;

namespace kolva::ui {

// The due list: a picture per status, date, document, name and value, with COD and TIPO in
// hidden columns; whole rows, read-only, no headers. Its pop-up settles the selected account.
class ListaContasView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListaContasView(QWidget* parent = nullptr);

    enum Coluna { colData, colDocumento, colNome, colValor, colCod, colTipo };

    void preenche(const QVector<contas::ContaVencer>& contas);
    // The selected row's account: COD, TIPO, name and value as shown.
    struct Selecao {
        int cod;
        QString tipo, nome, valor;
    };
    std::optional<Selecao> selecionada() const;
    int icone(int row) const;

    QMenu* popup;
    QAction* popPagarConta;
    QAction* popReceberConta;
    // With the pop-up offering only the entry of the row's kind (the accounts window) or both.
    bool porTipo = false;

    // Asks, settles and tells; answers true when the list must be refilled (also when the
    // account was no longer open).
    bool liquida(db::Connection& banco, bool pagar);

    static QIcon iconeStatus(int icone);
    // The legend of the five statuses.
    static QWidget* legenda(QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The header strip above the list: "Data", "N. Documento", "Nome", "Valor".
QWidget* cabecalhoContas(QWidget* parent);

} // namespace kolva::ui
