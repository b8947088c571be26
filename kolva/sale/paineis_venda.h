#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// What the sale screen's pre-sale import and customer panels list.
namespace kolva::sale {

// Closed pre-sales of every station, waiting at the tills, in the database's order.
struct PreVendaAberta {
    int COD = 0;
    QDateTime DATAHORA;
};
QVector<PreVendaAberta> preVendasAbertas(db::Connection& banco);

struct ItemPreVenda {
    QString COD_BARRAS;
    QString NOME;
    text::Currency QUANT;
    text::Currency PRECO;
    text::Currency PRECOPROD;
};
QVector<ItemPreVenda> itensPreVenda(db::Connection& banco, int codMov);

// Live customers but the consumer, by COD.
struct ClienteVenda {
    int COD = 0;
    QString NOME;
    QString PESSOA;
    QString CNPJ;
    QString IE;
    QString CPF;
    QString RG;
    QString EMAIL;
    QDate DATA_CADASTRO;
    std::optional<text::Currency> MONETARIO;
    std::optional<text::Currency> LIMITECREDITO;
};
QVector<ClienteVenda> clientesVenda(db::Connection& banco);

} // namespace kolva::sale
