#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/registers/produtos.h"
#include <QVariantMap>

namespace kolva::produtos {

// The state of the products window apart from its widgets:
//   INCLUIR --Editar(row)--> ALTERAR(cod loaded)       --confirm ok / New--> INCLUIR
//   a picture file chosen lives until the next New or Editar (editar() forgets it);
//   the product last clicked in the list owns the supplier links (none after New or show).
class ProdutosController {
public:
    enum class Modo { Incluir, Alterar };
    // The list's sortable columns.
    enum class Ordem { CodPers, Nome, Descricao, PrecoCompra, Margem, Preco };

    explicit ProdutosController(db::Connection& banco) : banco_(banco) {}

    Modo modo() const { return modo_; }
    QString modoTexto() const {
        return modo_ == Modo::Incluir ? QStringLiteral("INCLUIR") : QStringLiteral("ALTERAR");
    }

    // The list: live "P" products, optionally of one category (-1: all), by CODPERS.
    void listaPadrao(int codCateg = -1);
    // Sorted by a column, all categories; the direction flips at every call (the first is DESC).
    void listaOrdenada(Ordem ordem);
    const db::Sql& listaSql() const { return listaSql_; }
    const QVariantMap& listaParams() const { return listaParams_; }

    void novo();
    // Loads the product for "ALTERAR"; a picture chosen before is forgotten.
    ProdutoCarregado editar(int cod);
    int codEditado() const { return codEditado_; }

    void escolheFoto(const QString& arquivo) { arquivoFoto_ = arquivo; }
    const QString& arquivoFoto() const { return arquivoFoto_; }

    // Everything that refuses a confirm before the question (fields, then duplicates).
    std::optional<Mensagem> verifica(const DadosProduto& dados) const;
    QString pergunta() const;

    struct Resultado {
        std::optional<Mensagem> recusa;
        QString sucesso; // the plain message after a write
        int cod = 0;     // the product written
    };
    // Writes in the current mode; an unreadable picture file refuses before anything is written.
    Resultado grava(const DadosProduto& dados);

    void clicou(int cod) { codClicado_ = cod; }
    int codClicado() const { return codClicado_; }

private:
    db::Connection& banco_;
    Modo modo_ = Modo::Incluir;
    int codEditado_ = 0;
    QString nomeEditado_;
    QString barrasEditado_;
    QString arquivoFoto_;
    int codClicado_ = 0;
    int tag_ = 0; // sort direction: 0 = the next sort is descending
    db::Sql listaSql_ = "";
    QVariantMap listaParams_;
};

} // namespace kolva::produtos
