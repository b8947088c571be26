#pragma once
#include "kolva/platform/ui/form.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kolva {

namespace nfe {
struct Nota;
}

// "Importação de NFe XML": shows a supplier's NF-e read from a file; stores nothing.
class TfrmImportarXML : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmImportarXML(QWidget* parent = nullptr);

    // "Dados da NFe"
    QLineEdit *edNatOp, *edNumero, *edSerie, *edChave, *edDataEmissao;
    QPushButton *btImportarXMLArquivo, *btImportarXMLSite;
    // "Dados do Fornecedor"
    QLineEdit *edCNPJ, *edRazaoSocial, *edFantasia, *edEndereco, *edNumeroEnd, *edBairro, *edCidade, *edCep,
        *edUF;
    // "Produtos": a narrow first column and seven with headers.
    QTableWidget* grdProdutos;

    // Shows the invoice of the file; with an empty name asks for it first.
    void ImportarXML(QString arquivo);
    void btImportarXMLArquivoClick();

private:
    void FormCreate();
    void mostra(const nfe::Nota& nota);
    QList<QLineEdit*> campos() const;
};

} // namespace kolva
