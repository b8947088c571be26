#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace kolva::clientes {

// The customers list: live customers but the default one, named columns (no picture).
inline const db::Sql ListaSql = "select COD, NOME, PESSOA, CPF, RG, CNPJ, IE, FONE, EMAIL, MONETARIO, "
                                "LIMITECREDITO, DEL, OBS, DATANASC, CONTABLOQ, MOTIVOBLOQ, DATA_CADASTRO "
                                "from clientes where (DEL='N') AND (NOME<>'CONSUMIDOR FINAL') order by COD";
inline const db::Sql EnderecosSql =
    "select COD, CODCLI, `END`, NUM, COMPL, BAIRRO, CIDADE, UF, CEP, REFERENCIA "
    "from detclientes where (CODCLI=:CodCli) and (TMP='N') and (DEL='N')";
inline const db::Sql ProdutosSql = "select COD, NOME, PRECO from produtos where (TIPO='P') AND (DEL='N') "
                                   "order by NOME";
inline const db::Sql ProdutosClienteSql =
    "SELECT produtosclientes.COD, produtosclientes.VALOR, produtos.NOME "
    "FROM produtosclientes INNER JOIN produtos "
    "ON produtosclientes.CODPROD = produtos.COD "
    "where produtosclientes.CODCLI=:CodCli order by produtosclientes.COD";
inline const db::Sql ValorProdutoClienteSql = "update produtosclientes set VALOR=:VALOR where COD=:COD";
inline const db::Sql TelefonesSql =
    "SELECT TELEFONES.COD, TELEFONES.CODCLI, TELEFONES.DDD, TELEFONES.FONE "
    "FROM TELEFONES INNER JOIN clientes ON (TELEFONES.CODCLI = clientes.COD) "
    "WHERE (clientes.DEL='N') AND (clientes.COD=:CodCli) order by TELEFONES.COD";

inline const QString Fisica = QStringLiteral("FISICA");
inline const QString Juridica = QStringLiteral("JURÍDICA");

struct Cliente {
    QString PESSOA;
    QString CPF, RG, CNPJ, IE; // only the pair of the person type is written
    QString NOME;
    std::optional<QDate> DATANASC; // written only when given
    QString EMAIL, OBS;
    text::Currency LIMITECREDITO;
    std::optional<QByteArray> FOTOCLIENTE; // written only when given
    QString CONTABLOQ, MOTIVOBLOQ;
};

struct Endereco {
    QString END, COMPL, BAIRRO, NUM, UF, CIDADE, CEP, REFERENCIA;
};

struct Fone {
    int COD = 0; // 0: none stored yet
    QString DDD, FONE;
};

// A new customer with its first address and first phone, all or nothing. Answers its COD.
int inclui(db::Connection& banco, const Cliente& c, const QDate& hoje,
           const std::optional<Endereco>& endereco, const std::optional<Fone>& fone);
// Rewrites customer `cod`; a phone given is written to its row (fone.COD) or added when the
// customer had none. One transaction.
void altera(db::Connection& banco, int cod, const Cliente& c, const std::optional<Fone>& fone);
// Removes the customer's phones and marks it deleted, in one transaction.
void exclui(db::Connection& banco, int cod);

QByteArray foto(db::Connection& banco, int cod);
// The customer's first phone (lowest COD); COD 0 when none.
Fone primeiroFone(db::Connection& banco, int cod);
// Whether any customer has a phone with this number.
bool foneExiste(db::Connection& banco, const QString& fone);

// The live phone mask: 8 or 9 digits get their hyphen, a hyphen left behind moves.
QString mascaraFone(const QString& texto);

// A typed credit limit: points dropped, then a Brazilian amount; empty text is 0.
std::optional<text::Currency> limiteCredito(const QString& texto);

int incluiEndereco(db::Connection& banco, int codCli, const Endereco& e);
void alteraEndereco(db::Connection& banco, int cod, const Endereco& e);
void excluiEndereco(db::Connection& banco, int cod);

// A special price starting at the product's sale price.
void incluiPreco(db::Connection& banco, int codCli, int codProd);
void excluiPreco(db::Connection& banco, int cod);

void incluiFone(db::Connection& banco, int codCli, const QString& ddd, const QString& fone);
void alteraFone(db::Connection& banco, int cod, const QString& fone);
void excluiFone(db::Connection& banco, int cod);

} // namespace kolva::clientes
