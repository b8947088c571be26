/*
 * Builds the ordered table that startProgram walks at start to create every window. Each entry
 * pairs a name, a splash progress value and a creator that adds a default-constructed form of its
 * type to the App. The table's order becomes the creation order that App::forms() reports, and App
 * destroys the windows in reverse. A progress of -1 leaves the splash bar where the previous entry
 * put it: TfrmClientes sets 50, TfrmClientesFones and TfrmCategoriaProdutos keep it there, and
 * TfrmCaixa moves it to 55.
 */
#include "kolva/app/windows.h"
#include "kolva/app/app.h"
#include "kolva/registers/TfrmCadFavorecidos.h"
#include "kolva/registers/TfrmCadTiposPagamento.h"
#include "kolva/registers/TfrmCategoriaProdutos.h"
#include "kolva/registers/TfrmClientes.h"
#include "kolva/registers/TfrmClientesFones.h"
#include "kolva/registers/TfrmContasPagarReceber.h"
#include "kolva/registers/TfrmEntradaProdutos.h"
#include "kolva/registers/TfrmFornecedores.h"
#include "kolva/registers/TfrmImportarXML.h"
#include "kolva/registers/TfrmImpressaoEtiquetas.h"
#include "kolva/registers/TfrmProdutos.h"
#include "kolva/registers/TfrmRemarcacao.h"
#include "kolva/reports/TfrmRelCaixas.h"
#include "kolva/reports/TfrmRelCancelamentos.h"
#include "kolva/reports/TfrmRelEntradaProdutos.h"
#include "kolva/reports/TfrmRelEstoqueMinimo.h"
#include "kolva/reports/TfrmRelMovimento.h"
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/reports/TfrmRelTotalProdConsumidos.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/sale/TfrmCaixa.h"
#include "kolva/sale/TfrmConsultaPreco.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/TfrmPrecoProduto.h"
#include "kolva/shell/TfrmCadEmail.h"
#include "kolva/shell/TfrmConfig.h"
#include "kolva/shell/TfrmEmail.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/TfrmPermissoes.h"
#include "kolva/shell/TfrmUsuarios.h"
#include "kolva/shell/TfrmVerificaUsuario.h"

namespace kolva {

namespace {
// The creator captures nothing and takes its form type from T. addForm keys the lookup by
// typeid(T), so two entries of the same type would leave the later one reachable by form<T>()
// while App still owns both.
template <typename T> StartupWindow window(const char* name, int progress) {
    return {name, progress, [](App& app) { app.addForm(std::make_unique<T>()); }};
}
} // namespace

const std::vector<StartupWindow>& startupWindows() {
    // A function-local static: built once on the first call, with initialization synchronized by
    // the language, then shared by every caller.
    static const std::vector<StartupWindow> table = {
        window<TfrmInicial>("TfrmInicial", 15),
        window<TfrmPDV>("TfrmPDV", 25),
        window<TfrmProdutos>("TfrmProdutos", 35),
        window<TfrmClientes>("TfrmClientes", 50),
        window<TfrmClientesFones>("TfrmClientesFones", -1),
        window<TfrmCategoriaProdutos>("TfrmCategoriaProdutos", -1),
        window<TfrmCaixa>("TfrmCaixa", 55),
        window<TfrmConfig>("TfrmConfig", 57),
        window<TfrmPermissoes>("TfrmPermissoes", 70),
        window<TfrmUsuarios>("TfrmUsuarios", 73),
        window<TfrmRelCaixas>("TfrmRelCaixas", 75),
        window<TfrmRelCancelamentos>("TfrmRelCancelamentos", 77),
        window<TfrmRelProdutosMaisVendidos>("TfrmRelProdutosMaisVendidos", -1),
        window<TfrmRelMovimento>("TfrmRelMovimento", 80),
        window<TfrmRemarcacao>("TfrmRemarcacao", -1),
        window<TfrmRelTotalProdConsumidos>("TfrmRelTotalProdConsumidos", 83),
        window<TfrmImpressaoEtiquetas>("TfrmImpressaoEtiquetas", 85),
        window<TfrmRelatorioTermicoGeral>("TfrmRelatorioTermicoGeral", -1),
        window<TfrmVerificaUsuario>("TfrmVerificaUsuario", 92),
        window<TfrmCadEmail>("TfrmCadEmail", -1),
        window<TfrmCupomNaoFiscal>("TfrmCupomNaoFiscal", -1),
        window<TfrmImportarXML>("TfrmImportarXML", -1),
        window<TfrmEmail>("TfrmEmail", -1),
        window<TfrmEntradaProdutos>("TfrmEntradaProdutos", -1),
        window<TfrmRelEntradaProdutos>("TfrmRelEntradaProdutos", -1),
        window<TfrmPrecoProduto>("TfrmPrecoProduto", -1),
        window<TfrmContasPagarReceber>("TfrmContasPagarReceber", -1),
        window<TfrmCadTiposPagamento>("TfrmCadTiposPagamento", -1),
        window<TfrmCadFavorecidos>("TfrmCadFavorecidos", -1),
        window<TfrmConsultaPreco>("TfrmConsultaPreco", -1),
        window<TfrmRelEstoqueMinimo>("TfrmRelEstoqueMinimo", -1),
        window<TfrmFornecedores>("TfrmFornecedores", -1),
    };
    // The reference stays valid for the rest of the program, because it refers to the static table
    // and not to a copy.
    return table;
}

} // namespace kolva
