// Taking goods back: the current item, the open sale, a finished sale.
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/sale/venda.h"
#include "kolva/shell/helpers.h"

namespace kolva::sale {

using text::Currency;

namespace {

// A NULL column gives a default-constructed Currency; any other value is read as a double.
Currency cur(const QVariant& v) {
    return v.isNull() ? Currency() : Currency(v.toDouble());
}

} // namespace

// Removes the item at itemAtual_ from the open sale VendaAtual in one transaction run through
// gravaApurada, then prints REMOVERITEM and clears the typed code and captions. It returns false
// at once when there is no sale or the index is outside itens_. The first lambda writes, the
// second tells whether that write landed, and the third rereads the sale.
bool Venda::RemoverItem() {
    if (VendaAtual == 0 || itemAtual_ < 0 || itemAtual_ >= itens_.size()) return false;
    // A copy, not a reference: carregaItens and releVenda run inside the lambdas and rebuild the
    // item list while the item is still in use.
    const ItemVenda item = itens_[itemAtual_];
    // Taken before the write and handed to imprime only after a confirmed removal.
    const BlockInputs bloco = entradasBloco();
    bool enviado = false; // the COMMIT of the removal was sent
    const bool removido = gravaApurada(
        [&] {
            db::Transaction t(banco_);
            // When segueAberta reports the sale no longer open, nothing is written and the lambda
            // returns false.
            if (!segueAberta(t, QStringLiteral("O item %1 não foi cancelado.").arg(item.NOME))) return false;
            // The row goes first: a second removal of the same row finds nothing and puts nothing back.
            db::Query del(banco_, "delete from detmovimento where COD=:C and CODMOV=:V;");
            del.bind("C", item.COD).bind("V", VendaAtual).exec();
            // Zero rows means another removal, here or at another station, already took this row.
            // The empty transaction is committed to release the lock, the list is reloaded and the
            // user is told. Stock and the product log are left untouched.
            if (del.rowsAffected() != 1) {
                t.commit();
                carregaItens();
                avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Cancelamento Item"),
                              QStringLiteral("O item já foi cancelado."));
                return false;
            }
            // Stock goes back by QUANT with code "A" only when the session controls stock.
            if (sessao_.ControleEstoque) EstoqueProduto(item.CODPROD, QStringLiteral("A"), item.QUANT);
            shell::CancelaProduto(banco_, relogio_, sessao_.login(), QString::number(item.CODPROD),
                                  text::floatToStr(item.QUANT), text::floatToStr(item.PRECOPROD),
                                  QStringLiteral("P"));
            // Set just before COMMIT, so a failure earlier than this counts as nothing written and
            // the check below never needs the database.
            enviado = true;
            t.commit();
            return true;
        },
        [&] {
            // Check for a COMMIT whose outcome is unknown: the removal landed when the COMMIT was
            // sent and the COD row is gone, read under a shared lock.
            db::Query q(banco_, "select COD from detmovimento where COD=:C lock in share mode;");
            return enviado && q.bind("C", item.COD).exec().isEmpty();
        },
        [this] { releVenda(); });
    if (!removido) return false;
    // Reached only after a confirmed removal, so a refused or lost one prints nothing.
    avisos_.imprime(QStringLiteral("REMOVERITEM"), bloco);
    recarregaItens();
    CodigoDigitado.clear();
    limpaCaptions();
    return true;
}

bool Venda::CancelarVenda() {
    // Cancels the whole open sale in one transaction run through gravaApurada. It locks the sale's
    // movimento row only while ABERTO='S', puts stock back and logs each stored item, then deletes
    // payments, items and the sale row. Only a confirmed cancellation prints CANCELAMENTO and
    // resets the register.
    if (VendaAtual == 0) return false;
    const BlockInputs bloco = entradasBloco();
    // A copy of the key, so every query and the check keep naming this sale even if VendaAtual
    // changes meanwhile, for example through PreparaPDV.
    const int venda = VendaAtual;
    bool enviado = false; // the COMMIT of the cancellation was sent
    const bool cancelada = gravaApurada(
        [&] {
            db::Transaction t(banco_);
            // FOR UPDATE on the open row makes a competing cancellation or finish wait. Afterwards
            // it finds ABERTO no longer 'S' or the row gone.
            db::Query mov(banco_, "select COD from movimento where COD=:V and ABERTO='S' for update;");
            mov.bind("V", venda).exec();
            // Already closed or cancelled: the empty transaction is committed, the user is told
            // and the screen is reset. False keeps the caller from printing.
            if (mov.isEmpty()) {
                t.commit();
                avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Cancelamento Venda"),
                              QStringLiteral("A venda não está mais aberta."));
                PreparaPDV();
                return false;
            }
            // The stored items, not the list on screen: what is put back is what was taken.
            db::Query itens(banco_, "select CODPROD, QUANT, PRECOPROD from detmovimento where CODMOV=:V "
                                    "order by COD;");
            itens.bind("V", venda).exec();
            // Each stored line is handled on its own, so a product sold in two lines gets two
            // stock returns and two log entries.
            for (itens.first(); !itens.eof(); itens.next()) {
                const int produto = itens.toInt("CODPROD");
                const Currency quant = cur(itens.value("QUANT"));
                if (sessao_.ControleEstoque) EstoqueProduto(produto, QStringLiteral("A"), quant);
                shell::CancelaProduto(banco_, relogio_, sessao_.login(), QString::number(produto),
                                      text::floatToStr(quant),
                                      text::floatToStr(cur(itens.value("PRECOPROD"))), QStringLiteral("P"));
            }
            // Children go before the parent: payments and items are deleted before the movimento
            // row they point at.
            db::Query(banco_, "delete from pagamentos where CODMOV=:V;").bind("V", venda).exec();
            db::Query(banco_, "delete from detmovimento where CODMOV=:V;").bind("V", venda).exec();
            db::Query(banco_, "delete from movimento where COD=:V;").bind("V", venda).exec();
            enviado = true;
            t.commit();
            return true;
        },
        [&] {
            // The cancellation landed when its COMMIT was sent and the movimento row no longer
            // exists.
            db::Query q(banco_, "select COD from movimento where COD=:V lock in share mode;");
            return enviado && q.bind("V", venda).exec().isEmpty();
        },
        [this] { releVenda(); });
    if (!cancelada) return false;
    avisos_.imprime(QStringLiteral("CANCELAMENTO"), bloco);
    PreparaPDV();
    return true;
}

// Reverses a finished sale (ABERTO='N') by its key in one transaction. Stock is returned when it
// is controlled. The payments are then deleted, the header's amounts are archived in movcancelados
// with the user and the cancellation time, and the movimento row is deleted. True means that
// transaction was committed.
bool Venda::CancelarPedido(int cod) {
    {
        db::Transaction t(banco_);
        // The row lock makes a second reversal, here or at another station, wait and then find nothing.
        db::Query mov(banco_, "select COD, DATAHORA, VALORPAGO, VALOR, DESCONTO, TROCO, OBS from movimento "
                              "where COD=:C and ABERTO='N' for update;");
        mov.bind("C", cod).exec();
        // Missing or still open: nothing is reversed, and the empty transaction is committed to
        // free the lock.
        if (mov.isEmpty()) {
            t.commit();
            avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Cancelamento Venda"),
                          QStringLiteral("Venda %1 não encontrada ou já cancelada.").arg(cod));
            return false;
        }
        // Stock returns item by item, in detmovimento order, only when the session controls stock.
        if (sessao_.ControleEstoque) {
            db::Query itens(banco_,
                            "select produtos.COD, produtos.NOME NOME, produtos.PRECO, produtos.CODPERS, "
                            "produtos.IMAGE, detmovimento.COD CODDETMOV, detmovimento.CODMOV, "
                            "detmovimento.CODPROD, detmovimento.DESCRICAO, detmovimento.QUANT, "
                            "detmovimento.PRECOCOMPRA, movimento.ABERTO "
                            "from produtos inner join detmovimento "
                            "on (produtos.COD = detmovimento.CODPROD) "
                            "inner join movimento "
                            "on (movimento.COD = detmovimento.CODMOV) "
                            "where (detmovimento.CODMOV=:codmovs) "
                            "order by detmovimento.COD asc;");
            itens.bind("codmovs", cod).exec();
            for (itens.first(); !itens.eof(); itens.next())
                EstoqueProduto(itens.toInt("CODPROD"), QStringLiteral("A"), cur(itens.value("QUANT")));
        }
        db::Query(banco_, "delete from pagamentos where CODMOV=:C;").bind("C", cod).exec();
        // The archive keeps the values read from mov under the row lock, plus who cancelled and
        // the time relogio_ gives.
        db::Query(banco_, "insert into movcancelados (CODMOVANTIGO, DATAHORA, VALOR, VALORPAGO, DESCONTO, "
                          "TROCO, OBS, USUARIO, DATACANCEL) values (:CODMOVANTIGO, :DATAHORA, :VALOR, "
                          ":VALORPAGO, :DESCONTO, :TROCO, :OBS, :USUARIO, :DATACANCEL);")
            .bind("CODMOVANTIGO", cod)
            .bind("DATAHORA", mov.value("DATAHORA"))
            .bind("VALOR", mov.value("VALOR"))
            .bind("VALORPAGO", mov.value("VALORPAGO"))
            .bind("DESCONTO", mov.value("DESCONTO"))
            .bind("TROCO", mov.value("TROCO"))
            .bind("OBS", mov.value("OBS"))
            .bind("USUARIO", sessao_.login())
            .bind("DATACANCEL", relogio_.now())
            .exec();
        // The header goes last, once its archived copy is written in the same transaction.
        db::Query(banco_, "delete from movimento where (COD=:C)").bind("C", cod).exec();
        t.commit();
    }
    return true;
}

} // namespace kolva::sale
