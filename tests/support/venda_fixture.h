/*
 * Builds what a sale test needs: a recorder that stands in for the sale's message, question and
 * print callbacks, a logged-in admin session, an open register row, counter-printer settings and
 * product rows. The inserts run on whichever connection the caller passes. They return the new
 * auto-increment keys so tests can refer to the rows.
 */
#pragma once
#include "kolva/platform/db/query.h"
#include "kolva/sale/venda.h"
#include "tests/support/testdb.h"
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace kolva::test {

// Records what a sale shows and prints, answers its questions from a queue. A box or question
// while this thread holds a transaction open fails the test.
class AvisosGravados : public sale::VendaAvisos {
public:
    struct Aviso {
        Tipo tipo;
        QString caption;
        QString texto;
    };
    void aviso(Tipo tipo, const QString& caption, const QString& texto) override {
        foraDeTransacao(caption, texto);
        avisos.push_back({tipo, caption, texto});
    }
    // Answers come from respostas, front to back. Once the queue is empty the answer is false, so
    // an unscripted question is declined. Every question is logged as "caption|texto", whether or
    // not it had a scripted answer.
    bool pergunta(const QString& caption, const QString& texto) override {
        foraDeTransacao(caption, texto);
        perguntas << caption + QStringLiteral("|") + texto;
        if (respostas.empty()) return false;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    // Unlike boxes and questions, printing is not checked against open transactions; only the
    // block name and its inputs are kept.
    void imprime(const QString& bloco, const sale::BlockInputs& in) override {
        blocos << bloco;
        entradas.push_back(in);
    }
    QStringList textos() const {
        QStringList t;
        for (const Aviso& a : avisos)
            t << a.texto;
        return t;
    }
    std::vector<Aviso> avisos;
    QStringList perguntas;
    std::deque<bool> respostas;
    QStringList blocos;
    std::vector<sale::BlockInputs> entradas;

private:
    // A count above zero adds a non-fatal failure. The box or question itself still goes on and is
    // recorded, so the test can keep running and report everything.
    static void foraDeTransacao(const QString& caption, const QString& texto) {
        if (db::openTransactionsOnThisThread() > 0)
            ADD_FAILURE() << "box shown inside an open transaction: [" << caption.toStdString() << "] "
                          << texto.toStdString();
    }
};

// The seeded ADMIN (COD 1) logged in on station "CAIXA01" with an open register.
inline shell::Session sessaoAdmin(db::Connection& c) {
    shell::Session s;
    db::Query q(c, "select * from senhas where COD=1");
    q.exec();
    s.usuario = q.record();
    s.logado = true;
    // Matches the NOMEMAQUINA that abreCaixa writes, so the session and the register row refer to
    // the same station.
    s.MaquinaAtual = QStringLiteral("CAIXA01");
    return s;
}

// Inserts a register with STATUS 'A' for the given user on CAIXA01 and returns its new key. The
// default user 1 is the seeded ADMIN read by sessaoAdmin.
inline int abreCaixa(db::Connection& c, int usuario = 1) {
    db::Query q(c, "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (:U, 'A', 'CAIXA01')");
    q.bind("U", usuario).exec();
    return static_cast<int>(q.lastInsertId());
}

// The counter printer as the sale screen's window tests set it: on, an Epson of 42 columns, no
// retraction or footer lines, sale numbers whole.
inline void impressoraBalcao(settings::StationSettings& s) {
    s.write("ATIVARIMPRESSORA", "S");
    s.write("IMPRESSORA", "0");
    s.write("FABIMPRESSORA", "EPSON");
    s.write("COLUNASIMPRESSORA", "42");
    s.write("RETRAIRIMPRESSORA", "0");
    s.write("LINHASRODAPEIMPRESSORA", "0");
    s.write("LIMITARDIGITOSPEDIDO", "0");
}

struct NovoProduto {
    QVariant codPers;
    QString barras;
    QString nome;
    double preco = 0;
    double estoque = 100;
    QString unidade = QStringLiteral("UN");
    double atacado = 0;
    double minAtacado = 0;
    double compra = 0;
};

// The name fills both NOME and DESCRICAO, and DEL is always 'N'. With the defaults, a product has
// 100 in stock, unit UN, and price, wholesale price, wholesale minimum and purchase price all 0.
inline int addProduto(db::Connection& c, const NovoProduto& p) {
    db::Query q(c,
                "insert into produtos (CODPERS, COD_BARRAS, NOME, DESCRICAO, PRECO, PRECOATACADO, "
                "QUANTMINATACADO, PRECOCOMPRA, QUANT, UNIDADE, DEL) values (:CP, :CB, :N, :N, :P, :PA, :QA, "
                ":PC, :Q, :U, 'N')");
    q.bind("CP", p.codPers)
        .bind("CB", p.barras)
        .bind("N", p.nome)
        .bind("P", p.preco)
        .bind("PA", p.atacado)
        .bind("QA", p.minAtacado)
        .bind("PC", p.compra)
        .bind("Q", p.estoque)
        .bind("U", p.unidade)
        .exec();
    return static_cast<int>(q.lastInsertId());
}

} // namespace kolva::test
