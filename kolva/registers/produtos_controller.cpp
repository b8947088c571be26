/*
 * Keeps the state of the products window apart from its widgets. listaPadrao and listaOrdenada
 * store the SQL and parameters the view runs. novo and editar switch between insert and alter mode
 * and remember the loaded name and barcode for the duplicate checks. verifica runs the field
 * checks and then the duplicate checks. grava reads the chosen picture and writes through
 * incluiProduto or alteraProduto, so editar must come before grava in alter mode.
 */
#include "kolva/registers/produtos_controller.h"
#include <QFile>

namespace kolva::produtos {

namespace {
// Named columns only: a list never loads IMAGE.
const db::Sql ListaBase =
    "select COD, COD_BARRAS, CODPERS, NOME, DESCRICAO, PRECOCOMPRA, MARGEMLUCRO, PRECO, "
    "ESTOQUEMINIMO, QUANT, UNIDADE, ICMS from produtos where (TIPO='P') AND (DEL='N')";

db::Sql colunaDaOrdem(ProdutosController::Ordem ordem) {
    using O = ProdutosController::Ordem;
    switch (ordem) {
    case O::CodPers:
        return "CODPERS";
    case O::Nome:
        return "NOME";
    case O::Descricao:
        return "DESCRICAO";
    case O::PrecoCompra:
        return "PRECOCOMPRA";
    case O::Margem:
        return "MARGEMLUCRO";
    case O::Preco:
        return "PRECO";
    }
    // Reached only for a value outside the enum. It falls back to the default ordering.
    return "CODPERS";
}
} // namespace

void ProdutosController::listaPadrao(int codCateg) {
    // Clearing first stops a CODCATEG from an earlier list being bound to a statement that has no
    // such parameter.
    listaParams_.clear();
    if (codCateg < 0) {
        listaSql_ = ListaBase + " order by CODPERS ASC";
    } else {
        listaSql_ = ListaBase + " and (CODCATEG=:CODCATEG) order by CODPERS ASC";
        listaParams_.insert(QStringLiteral("CODCATEG"), codCateg);
    }
}

void ProdutosController::listaOrdenada(Ordem ordem) {
    listaParams_.clear();
    listaSql_ =
        ListaBase + " order by " + colunaDaOrdem(ordem) + (tag_ == 0 ? db::Sql(" DESC") : db::Sql(" ASC"));
    // The direction flips whatever column is chosen. Sorting by Nome and then by Preco gives NOME
    // DESC and then PRECO ASC.
    tag_ = tag_ == 0 ? 1 : 0;
}

void ProdutosController::novo() {
    modo_ = Modo::Incluir;
    codEditado_ = 0;
    nomeEditado_.clear();
    barrasEditado_.clear();
    arquivoFoto_.clear();
}

ProdutoCarregado ProdutosController::editar(int cod) {
    ProdutoCarregado p = leProduto(banco_, cod);
    // A product that is gone leaves the mode and the earlier edit state untouched.
    if (p.cod == 0) return p;
    modo_ = Modo::Alterar;
    codEditado_ = p.cod;
    nomeEditado_ = p.nome.toString();
    barrasEditado_ = p.codBarras.toString();
    arquivoFoto_.clear();
    return p;
}

std::optional<Mensagem> ProdutosController::verifica(const DadosProduto& dados) const {
    if (auto m = validaCampos(dados)) return m;
    // An insert passes cod 0 with the values cleared by novo, so both name and barcode are always
    // tested.
    return verificaDuplicados(banco_, dados, modo_ == Modo::Alterar ? codEditado_ : 0, nomeEditado_,
                              barrasEditado_);
}

QString ProdutosController::pergunta() const {
    return modo_ == Modo::Incluir ? QStringLiteral("Deseja Confirmar a Inclusão?")
                                  : QStringLiteral("Deseja Confirmar a Alteração?");
}

ProdutosController::Resultado ProdutosController::grava(const DadosProduto& dados) {
    std::optional<QByteArray> foto;
    // The picture is read before anything is written. A file that cannot be opened or is empty
    // refuses the save.
    if (!arquivoFoto_.isEmpty()) {
        QFile f(arquivoFoto_);
        if (!f.open(QIODevice::ReadOnly))
            return {Mensagem{QStringLiteral("Cadastro"),
                             QStringLiteral("Não foi possível ler a foto ") + arquivoFoto_},
                    QString(), 0};
        foto = f.readAll();
        if (foto->isEmpty())
            return {Mensagem{QStringLiteral("Cadastro"),
                             QStringLiteral("Não foi possível ler a foto ") + arquivoFoto_},
                    QString(), 0};
    }
    if (modo_ == Modo::Incluir) {
        const Gravacao g = incluiProduto(banco_, dados, foto.value_or(QByteArray()));
        if (g.recusa) return {g.recusa, QString(), 0};
        return {std::nullopt, QStringLiteral("Produto Incluso com Sucesso"), g.cod};
    }
    // foto stays nullopt when no file was chosen, which keeps the stored picture. The mode stays
    // Alterar after a successful save.
    if (auto recusa = alteraProduto(banco_, codEditado_, dados, nomeEditado_, barrasEditado_, foto))
        return {recusa, QString(), 0};
    return {std::nullopt, QStringLiteral("Produto Alterado com Sucesso"), codEditado_};
}

} // namespace kolva::produtos
