/*
 * Runs a sale's payment screen and its finish. PagamentoVenda keeps the typed text, a chosen
 * payment type or discount mode, and totals recomputed from the pagamentos rows. Each payment,
 * deletion and the final close is written in a transaction that first rechecks that the sale is
 * still open and unchanged. Finishing locks the movimento row, closes it only while ABERTO is 'S',
 * and for NFC-e takes the fiscal number before the same COMMIT. A marker file lives from before
 * that COMMIT until the document is delivered, so concluiPendentes can finish interrupted sales.
 * abre must run first, since it sets valorTotal_.
 */
#include "kolva/sale/sale_payment.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/shell/helpers.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace kolva::sale {

using text::Currency;

namespace {

const QString CaptionPagamento = QStringLiteral("Pagamento do Pedido");
const QString CaptionFinalizacao = QStringLiteral("Finalização de Pedido");

Currency cur(const QVariant& v) {
    return v.isNull() ? Currency() : Currency(v.toDouble());
}

// Money bound to SQL as exact decimal text.
QString sqlValor(Currency c) {
    // formatFloat may put a comma as the decimal sign; it is turned into a point, so SQL gets text
    // such as "12.50".
    return text::formatFloat(QStringLiteral("0.00"), c).replace(QLatin1Char(','), QLatin1Char('.'));
}

// A finish is named by a file of the program folder from just before its COMMIT until its
// document is made ("FinalizandoVenda<COD>.txt", holding the document): when the server stays away
// after the COMMIT, or the program stops first, the next opening of the screen completes it.
const QString PrefixoPendente = QStringLiteral("FinalizandoVenda");

// For example, folder P and sale 42 give P/FinalizandoVenda42.txt.
QString arquivoPendente(const QString& pasta, int venda) {
    return QDir(pasta).filePath(PrefixoPendente + QString::number(venda) + QStringLiteral(".txt"));
}

// Does nothing without a folder. The text names the document to make: NFCE, CUPOM, or empty for
// none, which lePendente reads back as Nenhum. QSaveFile replaces the target only on commit, so an
// interrupted write leaves no half-written marker.
void marcaPendente(const QString& pasta, int venda, Documento documento) {
    if (pasta.isEmpty()) return;
    QSaveFile f(arquivoPendente(pasta, venda));
    const QByteArray texto = documento == Documento::NFCe             ? QByteArrayLiteral("NFCE")
                             : documento == Documento::CupomNaoFiscal ? QByteArrayLiteral("CUPOM")
                                                                      : QByteArray();
    // A folder that takes no file does not stop the sale: only that double failure goes unfound.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(texto);
        f.commit();
    }
}

// nullopt means no marker, so no pending finish. An existing file whose text is neither NFCE nor
// CUPOM, including an empty one, is a pending finish with no document.
std::optional<Documento> lePendente(const QString& pasta, int venda) {
    QFile f(arquivoPendente(pasta, venda));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray texto = f.readAll().trimmed();
    if (texto == "NFCE") return Documento::NFCe;
    if (texto == "CUPOM") return Documento::CupomNaoFiscal;
    return Documento::Nenhum;
}

void apagaPendente(const QString& pasta, int venda) {
    QFile::remove(arquivoPendente(pasta, venda));
}

// Sale keys are taken from the marker names and sorted ascending. The prefix and the four
// characters of ".txt" are cut and the rest is parsed, so FinalizandoVenda42.txt gives 42. Names
// whose middle is not a positive integer are skipped.
QVector<int> vendasPendentes(const QString& pasta) {
    QVector<int> vendas;
    if (pasta.isEmpty()) return vendas;
    const QStringList nomes =
        QDir(pasta).entryList({PrefixoPendente + QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& nome : nomes) {
        bool ok = false;
        const int venda = nome.mid(PrefixoPendente.size()).chopped(4).toInt(&ok);
        if (ok && venda > 0) vendas.append(venda);
    }
    std::sort(vendas.begin(), vendas.end());
    return vendas;
}

} // namespace

// Grouped with two decimals; lePagamento strips the points this grouping puts in, so a shown total
// can be read back.
QString textoPagamento(Currency valor) {
    return text::formatFloat(QStringLiteral("##,###,##0.00"), valor);
}

// Points are removed before parsing, so a formatted total such as "1.234,50" reads like typed
// digits. A blank text is nullopt; any other failure is whatever parseAmount returns.
std::optional<Currency> lePagamento(const QString& texto) {
    QString t = texto;
    t.remove(QLatin1Char('.'));
    if (t.trimmed().isEmpty()) return std::nullopt;
    return text::parseAmount(t);
}

// Any payment of a type flagged EXPORTAFISCAL forces NFC-e. Otherwise tipoF "1" gives NFC-e unless
// Shift is held, and tipoF "2" gives NFC-e only with Shift. Every other tipoF gives the non-fiscal
// receipt.
Documento escolheDocumento(bool pagamentosFiscal, const QString& tipoF, bool shift) {
    if (pagamentosFiscal) return Documento::NFCe;
    if (tipoF == QLatin1String("1") && !shift) return Documento::NFCe;
    if (tipoF == QLatin1String("2") && shift) return Documento::NFCe;
    return Documento::CupomNaoFiscal;
}

PagamentoVenda::PagamentoVenda(Venda& venda, db::Connection& banco, const shell::Session& sessao,
                               VendaAvisos& avisos)
    : venda_(venda), banco_(banco), sessao_(sessao), avisos_(avisos) {}

void PagamentoVenda::info(const QString& caption, const QString& texto) {
    avisos_.aviso(VendaAvisos::Tipo::Informacao, caption, texto);
}

// Resets the screen for the current sale: no discount, the first payment type selected if there is
// one, and an empty display. The total is the panel's totalPagar text when it parses, otherwise
// TotalVenda rounded to cents. The totals are then reread from pagamentos.
void PagamentoVenda::abre() {
    desconto_ = SemDesconto;
    tipo_ = -1;
    venda_.FormaPagamentoAtual.clear();
    venda_.CodTipoPagAtual = 0;
    if (!venda_.listPagamentos().isEmpty()) escolheTipo(0);
    display_.clear();
    valorTotal_ = lePagamento(venda_.painel().totalPagar).value_or(venda_.TotalVenda.roundTo(2));
    descontos_ = totalPago_ = soma_ = restante_ = troco_ = Currency();
    AtualizaValores();
}

// An index outside the list changes nothing. Choosing a type always leaves discount mode, because
// btPagEnterClick treats a type and a discount mode as exclusive.
void PagamentoVenda::escolheTipo(int index) {
    const QVector<TipoPagamentoItem>& tipos = venda_.listPagamentos();
    if (index < 0 || index >= tipos.size()) return;
    desconto_ = SemDesconto;
    tipo_ = index;
    venda_.FormaPagamentoAtual = tipos[index].nome;
    venda_.CodTipoPagAtual = tipos[index].cod;
}

// Any item other than DescontoValor means percent. The type is cleared so that the next Enter goes
// to descontoEnter.
void PagamentoVenda::escolheDesconto(int item) {
    desconto_ = item == DescontoValor ? DescontoValor : DescontoPct;
    tipo_ = -1;
    venda_.FormaPagamentoAtual.clear();
    venda_.CodTipoPagAtual = 0;
}

// The selection wraps: with three types, BAIXO from the last goes to the first and CIMA from the
// first goes to the last. With no type selected, any direction picks the first. Discount mode ends
// even when the list is empty.
void PagamentoVenda::MovePagamento(const QString& direcao) {
    const int n = static_cast<int>(venda_.listPagamentos().size());
    desconto_ = SemDesconto;
    if (n == 0) return;
    if (tipo_ < 0)
        escolheTipo(0);
    else if (direcao == QLatin1String("BAIXO"))
        escolheTipo((tipo_ + 1) % n);
    else if (direcao == QLatin1String("CIMA"))
        escolheTipo((tipo_ - 1 + n) % n);
}

// n is 1-based: F1 picks the first type.
void PagamentoVenda::teclaF(int n) {
    if (n >= 1 && n <= venda_.listPagamentos().size()) escolheTipo(n - 1);
}

// The key is mapped to a type name in tipospagamento, and that name is then looked for in the
// loaded list. Returns false when the key is unassigned or the name is not in the list.
bool PagamentoVenda::atalho(int vk) {
    db::Query q(banco_, "select NOME from tipospagamento where ATALHO=:ATALHO;");
    q.bind(QStringLiteral("ATALHO"), vk).exec();
    if (q.isEmpty()) return false;
    const QString nome = q.str(QStringLiteral("NOME"));
    const QVector<TipoPagamentoItem>& tipos = venda_.listPagamentos();
    for (int i = 0; i < tipos.size(); ++i)
        if (tipos[i].nome == nome) {
            escolheTipo(i);
            return true;
        }
    return false;
}

// Only digits and the decimal comma enter the display; points never do.
void PagamentoVenda::digita(QChar c) {
    if (c.isDigit() || c == QLatin1Char(',')) display_ += c;
}

// Rebuilds linhas_ and the totals from the stored payments of VendaAtual. soma_ sums VALOR (what
// the payments cover) and totalPago_ sums VALORPAGO (what was handed over). Both clamped results
// stop at zero: total 100, discount 10, VALOR 90 and VALORPAGO 100 give restante 0 and troco 10.
void PagamentoVenda::AtualizaValores() {
    totalPago_ = soma_ = restante_ = troco_ = Currency();
    db::Query q(banco_,
                "select COD, FORMA, VALOR, VALORPAGO from pagamentos where CODMOV=:CODMOV order by COD;");
    q.bind(QStringLiteral("CODMOV"), venda_.VendaAtual).exec();
    linhas_.clear();
    Currency pago, valor;
    for (q.first(); !q.eof(); q.next()) {
        linhas_.append({q.toInt(QStringLiteral("COD")), q.str(QStringLiteral("FORMA")),
                        cur(q.value(QStringLiteral("VALOR"))), cur(q.value(QStringLiteral("VALORPAGO")))});
        pago += linhas_.back().VALORPAGO;
        valor += linhas_.back().VALOR;
    }
    // The screen works with what it shows: cents.
    totalPago_ = pago.roundTo(2);
    soma_ = valor.roundTo(2);
    const Currency restante = (valorTotal_ - descontos_) - soma_;
    restante_ = restante > Currency() ? restante : Currency();
    const Currency troco = totalPago_ - soma_;
    troco_ = troco < Currency() ? Currency() : troco;
}

// The session maximum is a percentage in both modes, so a value discount is converted before the
// check: 15,00 on a total of 200,00 is 7.5%. A percent becomes money rounded to cents: 5% of
// 123,40 gives 6,17. The discount is kept in memory only; the finish writes it.
void PagamentoVenda::descontoEnter() {
    const std::optional<Currency> lido = lePagamento(display_);
    if (!lido) {
        info(QStringLiteral("Desconto"),
             QStringLiteral("'%1' não é um valor numérico válido.").arg(display_));
        return;
    }
    const Currency maximo = sessao_.descMax();
    const QString msgMaximo = QStringLiteral("O Desconto máximo permitido é de ") + text::floatToStr(maximo) +
                              QStringLiteral("% !");
    Currency desconto;
    if (desconto_ == DescontoPct) {
        if (*lido > maximo) {
            info(QStringLiteral("Desconto Máximo"), msgMaximo);
            return;
        }
        desconto = (valorTotal_ * *lido / 100).roundTo(2);
    } else {
        // A zero total would divide by zero in the percentage check below.
        if (valorTotal_.isZero()) {
            info(QStringLiteral("Desconto"),
                 QStringLiteral("Não é possível dar desconto em valor: o total da venda é 0,00."));
            return;
        }
        if ((*lido * 100) / valorTotal_ > maximo) {
            info(QStringLiteral("Desconto Máximo"), msgMaximo);
            return;
        }
        desconto = lido->roundTo(2);
    }
    if (!vendaAberta(QStringLiteral("O desconto não foi aplicado."))) return;
    descontos_ = desconto;
    AtualizaValores();
    display_.clear();
}

// A short transaction used only to ask segueAberta; it is committed when the sale is still open.
bool PagamentoVenda::vendaAberta(const QString& naoFeito) {
    db::Transaction t(banco_);
    if (!venda_.segueAberta(t, naoFeito)) return false;
    t.commit();
    return true;
}

// Handles Enter on the payment screen. In discount mode it applies the discount. With an empty
// display it pays all of restante_, or returns true, the signal to finish, when nothing remains.
// Otherwise it pays the typed amount, recording VALOR as at most restante_ and VALORPAGO as typed.
// With 30,00 remaining, typing 50,00 records 30,00 and 50,00, leaving 20,00 as change.
bool PagamentoVenda::btPagEnterClick() {
    if (venda_.CodTipoPagAtual == 0 && tipo_ < 0 && desconto_ != SemDesconto) {
        descontoEnter();
        return false;
    }
    if (tipo_ < 0) {
        info(QStringLiteral("Pagamento do Venda"), QStringLiteral("Selecione a forma de pagamento!"));
        return false;
    }
    if (display_.isEmpty()) {
        if (restante_.isZero()) return true;
        registra(restante_, restante_);
        return false;
    }
    // Once the money handed over reaches the total, no further payment is taken.
    if (totalPago_ >= valorTotal_) {
        info(CaptionPagamento,
             QStringLiteral("Não é possivel adicionar valores, já ultrapassou o subtotal do pedido!"));
        return false;
    }
    const std::optional<Currency> valor = lePagamento(display_);
    if (!valor) return false;
    // A value the VALORPAGO column cannot hold is refused with the message outOfColumnRange
    // returns.
    if (const auto fora =
            db::outOfColumnRange(banco_, QStringLiteral("pagamentos"), QStringLiteral("VALORPAGO"), *valor,
                                 QStringLiteral("Valor"))) {
        info(CaptionPagamento, *fora);
        return false;
    }
    db::Query prazo(banco_, "select PRAZO from tipospagamento where NOME=:NOME;");
    prazo.bind(QStringLiteral("NOME"), venda_.FormaPagamentoAtual).exec();
    // A type with PRAZO above zero may not exceed what remains, so it never produces change.
    if (!prazo.isEmpty() && prazo.toInt(QStringLiteral("PRAZO")) > 0 && *valor > restante_) {
        info(CaptionPagamento, QStringLiteral("Valor não pode ultrapassar o valor restante do pedido!"));
        return false;
    }
    registra(*valor >= restante_ ? restante_ : *valor, *valor);
    return false;
}

// Compares the stored sums with what this screen summed: item prices against valorTotal_, VALOR
// and VALORPAGO against soma_ and totalPago_, and the payment count against linhas_. On any
// mismatch it commits the read-only transaction, warns, reloads and returns false. The caller must
// then write nothing.
bool PagamentoVenda::confereVenda(db::Transaction& t, const QString& caption, const QString& naoFeito) {
    db::Query q(banco_,
                "select (select coalesce(sum(PRECOPROD), 0) from detmovimento where CODMOV=:V) as ITENS, "
                "(select coalesce(sum(VALOR), 0) from pagamentos where CODMOV=:V) as VALOR, "
                "(select coalesce(sum(VALORPAGO), 0) from pagamentos where CODMOV=:V) as PAGO, "
                "(select count(*) from pagamentos where CODMOV=:V) as N;");
    q.bind(QStringLiteral("V"), venda_.VendaAtual).exec();
    if (cur(q.value(QStringLiteral("ITENS"))).roundTo(2) == valorTotal_ &&
        cur(q.value(QStringLiteral("VALOR"))).roundTo(2) == soma_ &&
        cur(q.value(QStringLiteral("PAGO"))).roundTo(2) == totalPago_ &&
        q.toInt(QStringLiteral("N")) == linhas_.size())
        return true;
    t.commit(); // nothing was written
    avisos_.aviso(VendaAvisos::Tipo::Aviso, caption,
                  QStringLiteral("Os itens ou os pagamentos da venda %1 foram alterados em outra sessão.\r")
                          .arg(venda_.VendaAtual) +
                      naoFeito +
                      QStringLiteral("\rOs valores foram recarregados: confira antes de continuar."));
    recarrega();
    return false;
}

// Drops the in-memory discount and, in discount mode, selects the first type when there is one. It
// then rereads the sale, resetting valorTotal_ from TotalVenda.
void PagamentoVenda::recarrega() {
    descontos_ = Currency();
    if (desconto_ != SemDesconto) escolheTipo(0);
    display_.clear();
    releTabelas();
}

void PagamentoVenda::releTabelas() {
    venda_.releVenda();
    valorTotal_ = venda_.TotalVenda.roundTo(2);
    AtualizaValores();
}

// Read under a shared lock; serves as the check of whether a payment insert or deletion landed.
bool PagamentoVenda::pagamentoGravado(int cod) {
    db::Query q(banco_, "select COD from pagamentos where COD=:COD and CODMOV=:CODMOV lock in share mode;");
    q.bind(QStringLiteral("COD"), cod).bind(QStringLiteral("CODMOV"), venda_.VendaAtual).exec();
    return !q.isEmpty();
}

// Reports once that registra reloaded the payment types, then clears the flag.
bool PagamentoVenda::tomaTiposRecarregados() {
    return std::exchange(tiposRecarregados_, false);
}

// Inserts one payment inside gravaApurada after three checks in the same transaction. The sale
// must still be open, its items and payments must match this screen, and the type must still
// exist, locked for update while the insert runs. Amounts are bound as exact decimal text. The
// check treats the insert as landed when an id came back and that row is found.
void PagamentoVenda::registra(Currency valor, Currency valorPago) {
    int cod = 0; // the payment row, once inserted
    const bool gravado = gravaApurada(
        [&] {
            db::Transaction t(banco_);
            if (!venda_.segueAberta(t, QStringLiteral("O pagamento não foi gravado."))) return false;
            if (!confereVenda(t, CaptionPagamento, QStringLiteral("O pagamento não foi gravado.")))
                return false;
            // The payment type may have been deleted since the list was read.
            db::Query tipo(banco_, "select COD from tipospagamento where COD=:COD for update;");
            tipo.bind(QStringLiteral("COD"), venda_.CodTipoPagAtual).exec();
            if (tipo.isEmpty()) {
                t.commit();
                avisos_.aviso(VendaAvisos::Tipo::Aviso, CaptionPagamento,
                              QStringLiteral("A forma de pagamento %1 foi excluída em outra sessão.\r"
                                             "O pagamento não foi gravado; a lista de formas de pagamento "
                                             "foi recarregada.")
                                  .arg(venda_.FormaPagamentoAtual));
                // The list is reloaded and the selection moves to the first type, if any;
                // tiposRecarregados_ tells the screen to redraw its list.
                venda_.carregaPagamentos();
                tiposRecarregados_ = true;
                tipo_ = -1;
                venda_.FormaPagamentoAtual.clear();
                venda_.CodTipoPagAtual = 0;
                if (!venda_.listPagamentos().isEmpty()) escolheTipo(0);
                return false;
            }
            db::Query q(banco_, "insert into pagamentos (CODMOV, FORMA, VALOR, VALORPAGO, CODTIPOPAG) values "
                                "(:CODMOV, :FORMA, :VALOR, :VALORPAGO, :CODTIPOPAG);");
            q.bind(QStringLiteral("CODMOV"), venda_.VendaAtual)
                .bind(QStringLiteral("FORMA"), venda_.FormaPagamentoAtual)
                .bind(QStringLiteral("VALOR"), sqlValor(valor))
                .bind(QStringLiteral("VALORPAGO"), sqlValor(valorPago))
                .bind(QStringLiteral("CODTIPOPAG"), venda_.CodTipoPagAtual)
                .exec();
            // cod stays 0 until the insert returns an id, and a zero id makes the check report
            // nothing written.
            cod = static_cast<int>(q.lastInsertId());
            t.commit();
            return true;
        },
        [&] { return cod != 0 && pagamentoGravado(cod); }, [this] { releTabelas(); });
    if (!gravado) return;
    AtualizaValores();
    display_.clear();
}

// Deletes the payment shown at row of linhas_, as last read by AtualizaValores, by its COD limited
// to the current sale. The deletion counts as landed once its COMMIT was sent and the row is gone.
void PagamentoVenda::apagaPagamento(int row) {
    if (row < 0 || row >= linhas_.size()) return;
    const int cod = linhas_[row].COD;
    bool enviado = false; // the COMMIT of the deletion was sent
    const bool apagado = gravaApurada(
        [&] {
            db::Transaction t(banco_);
            if (!venda_.segueAberta(t, QStringLiteral("O pagamento não foi removido."))) return false;
            db::Query q(banco_, "delete from pagamentos where COD=:COD and CODMOV=:CODMOV;");
            q.bind(QStringLiteral("COD"), cod).bind(QStringLiteral("CODMOV"), venda_.VendaAtual).exec();
            enviado = true;
            t.commit();
            return true;
        },
        [&] { return enviado && !pagamentoGravado(cod); }, [this] { releTabelas(); });
    if (apagado) AtualizaValores();
}

// True when any payment of the sale is of a type flagged EXPORTAFISCAL='S', matched by FORMA name,
// not by type code.
bool PagamentoVenda::PagamentosFiscal() {
    db::Query q(banco_, "SELECT pagamentos.COD FROM pagamentos INNER JOIN tipospagamento "
                        "ON pagamentos.FORMA = tipospagamento.NOME "
                        "where (pagamentos.CODMOV=:CODMOV) and (tipospagamento.EXPORTAFISCAL='S');");
    q.bind(QStringLiteral("CODMOV"), venda_.VendaAtual).exec();
    return !q.isEmpty();
}

// Finishes the sale once payments plus discount equal the total; total 100,00 with discount 10,00
// needs VALOR summing 90,00. One transaction locks the row and rechecks it, closes it only while
// ABERTO='S', and leaves the marker. For NFC-e it also validates the data and takes the number
// before COMMIT; entrega writes the document afterwards. fechada is true only for a close made or
// recovered now.
Finalizacao PagamentoVenda::btPagFinalizarClick(const OpcoesFinalizacao& opcoes, const sys::Clock& relogio) {
    Finalizacao f;
    f.venda = venda_.VendaAtual;
    if (soma_ + descontos_ != valorTotal_) {
        info(CaptionFinalizacao,
             QStringLiteral("A soma dos pagamentos deve ser igual ao valor total do Pedido!"));
        return f;
    }
    const Documento documento = escolheDocumento(PagamentosFiscal(), opcoes.tipoF, opcoes.shift);
    // NFC-e is made only when the chosen document is NFC-e and the configured model is NFCE.
    // Otherwise a chosen NFC-e leaves a marker of Nenhum.
    const bool nfce = documento == Documento::NFCe && opcoes.nfce.modeloFiscal == QLatin1String("NFCE");
    const QString& pasta = opcoes.nfce.pastaPrograma;
    std::optional<QString> erroNFCe;
    QStringList linhas;
    bool jaFinalizada = false;
    bool pendente = false;
    try {
        db::Transaction t(banco_);
        // The sale's row is locked by its key first: a second finish waits here, then finds it closed.
        db::Query aberta(banco_, "select ABERTO from movimento where COD=:COD for update;");
        aberta.bind(QStringLiteral("COD"), f.venda).exec();
        // Cancelled elsewhere, or its register closed: nothing is finished.
        if (aberta.str(QStringLiteral("ABERTO")) != QLatin1String("N") &&
            !venda_.segueAberta(t, QStringLiteral("A venda não foi finalizada.")))
            return f;
        // Items or payments changed by another session since this screen summed them.
        if (aberta.str(QStringLiteral("ABERTO")) == QLatin1String("S") &&
            !confereVenda(t, CaptionFinalizacao, QStringLiteral("A venda não foi finalizada.")))
            return f;
        db::Query fecha(banco_, "UPDATE movimento SET CODCLI=:CODCLI, ABERTO='N', VALOR=:VALOR, "
                                "VALORPAGO=:VALORPAGO, DESCONTO=:DESCONTO, TROCO=:TROCO "
                                "WHERE movimento.COD=:COD and ABERTO='S';");
        fecha.bind(QStringLiteral("CODCLI"), venda_.ClienteAtual)
            .bind(QStringLiteral("VALOR"), sqlValor(valorTotal_))
            .bind(QStringLiteral("VALORPAGO"), sqlValor(totalPago_))
            .bind(QStringLiteral("DESCONTO"), sqlValor(descontos_))
            .bind(QStringLiteral("TROCO"), sqlValor(troco_))
            .bind(QStringLiteral("COD"), f.venda)
            .exec();
        // Finished already (another key, another station): no second close, no second document.
        jaFinalizada = fecha.rowsAffected() != 1;
        // Marked before the fiscal counter is locked, so that other stations do not wait on the file.
        if (!jaFinalizada) {
            marcaPendente(pasta, f.venda,
                          nfce                                     ? Documento::NFCe
                          : documento == Documento::CupomNaoFiscal ? documento
                                                                   : Documento::Nenhum);
            // Remembered so that a failure known to have written nothing removes the marker before
            // rethrowing.
            pendente = true;
        }
        if (!jaFinalizada && nfce) {
            // Everything that can stop the file is checked before a number is taken.
            const DadosNFCe dados = leDadosNFCe(banco_, f.venda);
            erroNFCe = confereNFCe(dados, opcoes.nfce);
            // A number is taken only when the data passes, so a failed check uses none. The lines
            // are built only when a destination path is configured.
            if (!erroNFCe) {
                f.numero =
                    shell::ContadorFiscal(banco_, QStringLiteral("NOVO"), QStringLiteral("NFCE"), f.venda);
                if (!opcoes.nfce.caminhoCupomFiscal.isEmpty()) {
                    f.arquivo = destinoNFCe(opcoes.nfce, f.numero).arquivo;
                    linhas = linhasNFCe(dados, f.numero, relogio.now());
                }
            }
        }
        t.commit();
    } catch (const db::DbError& e) {
        // A failure known to have written nothing removes the marker and propagates. Otherwise
        // naoConferida_ marks this sale while findOutLostWrite asks whether the close landed. Its
        // lambda keeps the marker only when the row reads closed.
        if (!e.writeOutcomeUnknown()) {
            if (pendente) apagaPendente(pasta, f.venda);
            throw;
        }
        // The sale's row tells whether the COMMIT was applied; the pending file stays while nothing can.
        naoConferida_ = f.venda;
        db::findOutLostWrite(e, [&] {
            if (vendaFechada(f.venda)) return true;
            apagaPendente(pasta, f.venda);
            return false;
        });
        naoConferida_ = 0;
    }
    if (jaFinalizada) {
        // This screen's own finish, whose outcome could not be found out then: its document, once.
        if (naoConferida_ == f.venda && lePendente(pasta, f.venda)) {
            naoConferida_ = 0;
            // concluiPendente reads the marker and the stored CODNFCE, so the document comes from
            // the committed state, not from this call's locals.
            const Finalizacao pendenteAntes = concluiPendente(f.venda, opcoes, relogio);
            venda_.encerraVenda();
            return pendenteAntes;
        }
        // Told only after the transaction ended: no row stays locked while the box waits.
        info(CaptionFinalizacao, QStringLiteral("A venda %1 já foi finalizada!").arg(f.venda));
        venda_.encerraVenda();
        return f;
    }
    // Reached only for a close made by this call; the sale is ended on screen before its document
    // is delivered.
    f.fechada = true;
    f.documento = documento;
    venda_.encerraVenda();
    entrega(f, erroNFCe, linhas, pasta);
    return f;
}

// Delivers the document after the close. An NFC-e check that failed before a number was taken
// gives one warning. A number with an error, or lines to write, leads to the file being written;
// any failure then warns with the number and clears f.arquivo. The marker is removed in every
// case.
void PagamentoVenda::entrega(Finalizacao& f, const std::optional<QString>& erroNFCe,
                             const QStringList& linhas, const QString& pasta) {
    if (erroNFCe && f.numero.isEmpty()) {
        avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("NFC-e"),
                      QStringLiteral("A venda %1 foi finalizada, mas a NFC-e não foi gerada: %2")
                          .arg(f.venda)
                          .arg(*erroNFCe));
    } else if (erroNFCe || !linhas.isEmpty()) {
        if (std::optional<QString> falha = erroNFCe ? erroNFCe : gravaArquivoNFCe(f.arquivo, linhas)) {
            avisos_.aviso(
                VendaAvisos::Tipo::Aviso, QStringLiteral("NFC-e"),
                QStringLiteral(
                    "A venda %1 foi finalizada com a NFC-e número %2, mas o arquivo não foi gravado. %3")
                    .arg(f.venda)
                    .arg(f.numero, *falha));
            f.arquivo.clear();
        }
    }
    apagaPendente(pasta, f.venda);
}

// Closed means the row exists with ABERTO='N'; a cancelled sale, whose row is deleted, counts as
// not closed.
bool PagamentoVenda::vendaFechada(int venda) {
    db::Query q(banco_, "select ABERTO from movimento where COD=:COD lock in share mode;");
    q.bind(QStringLiteral("COD"), venda).exec();
    return !q.isEmpty() && q.str(QStringLiteral("ABERTO")) == QLatin1String("N");
}

// Completes each marked sale in ascending key order and returns one result per marker, closed or
// not.
QVector<Finalizacao> PagamentoVenda::concluiPendentes(const OpcoesFinalizacao& opcoes,
                                                      const sys::Clock& relogio) {
    QVector<Finalizacao> feitas;
    for (int venda : vendasPendentes(opcoes.nfce.pastaPrograma))
        feitas.append(concluiPendente(venda, opcoes, relogio));
    return feitas;
}

// Completes one marked finish; with no marker it returns an unclosed result. A missing or still
// open sale means its COMMIT never applied: the marker goes, and for an existing row the
// nothing-saved error is shown. A closed sale gets the document named by the marker. For NFC-e it
// uses the number stored in CODNFCE, and with no stored number no file is written.
Finalizacao PagamentoVenda::concluiPendente(int venda, const OpcoesFinalizacao& opcoes,
                                            const sys::Clock& relogio) {
    const QString& pasta = opcoes.nfce.pastaPrograma;
    Finalizacao f;
    f.venda = venda;
    const std::optional<Documento> documento = lePendente(pasta, venda);
    if (!documento) return f;
    db::Query q(banco_, "select ABERTO, CODNFCE from movimento where COD=:COD;");
    q.bind(QStringLiteral("COD"), venda).exec();
    if (q.isEmpty() || q.str(QStringLiteral("ABERTO")) != QLatin1String("N")) {
        // Its COMMIT was not applied: the sale is still open (or gone), and may be finished again.
        apagaPendente(pasta, venda);
        if (!q.isEmpty())
            avisos_.aviso(VendaAvisos::Tipo::Erro, {}, db::nothingSaved(db::DbError::ServerLost).text());
        return f;
    }
    f.fechada = true;
    f.documento = *documento;
    std::optional<QString> erroNFCe;
    QStringList linhas;
    if (*documento == Documento::NFCe) {
        // The number the finish took, written to the sale with its close.
        f.numero = q.isNull(QStringLiteral("CODNFCE")) ? QString() : q.str(QStringLiteral("CODNFCE"));
        const DadosNFCe dados = leDadosNFCe(banco_, venda);
        erroNFCe = confereNFCe(dados, opcoes.nfce);
        if (!erroNFCe && !f.numero.isEmpty() && !opcoes.nfce.caminhoCupomFiscal.isEmpty()) {
            f.arquivo = destinoNFCe(opcoes.nfce, f.numero).arquivo;
            linhas = linhasNFCe(dados, f.numero, relogio.now());
        }
    }
    entrega(f, erroNFCe, linhas, pasta);
    return f;
}

} // namespace kolva::sale
