#pragma once
#include "kolva/platform/db/connection.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace kolva::tipos_pagamento {

// The list of the window: every type, system ones too.
inline const db::Sql ListaSql = "select * from tipospagamento order by ORDEM";
inline const db::Sql ContasCorrentesSql = "select COD,NOME from contacorrente where DEL='N' order by COD";

// Items of "Cód. Pagamento:" and "Bandeira:".
const QStringList& codigosPagamento();
const QStringList& bandeiras();
// "3 - CartaoCredito" -> 3; any other text 0.
int codigoDoItem(const QString& item);
// A stored number -> the item's position; -1 for empty, 0 for an unknown number.
int itemDoCodigo(const QString& stored);
// The brand item whose first two characters are the stored code; -1 when none.
int itemDaBandeira(const QString& stored);

// A key pressed in the shortcut box: its virtual-key code and its label ("F1" to "F11", or the
// upper-case character it types; empty for any other key).
struct Atalho {
    int tecla = 0;
    QString rotulo;
};
Atalho atalhoDaTecla(int qtKey, const QString& textoTecla);
// A label that is a whole number cannot be a shortcut.
bool rotuloInvalido(const QString& rotulo);

struct TipoPagamento {
    QString nome;
    int ordem = 0;
    Atalho atalho;
    std::optional<QByteArray> imagem; // written only when chosen
    bool temPrazo = false;
    int prazo = 0;
    double taxa = 0;
    bool confirmaAuto = false;
    int codConta = 0;
    QString sigla;
    bool exportaFiscal = false;
    bool tef = false;
    std::optional<int> codigoPagamento; // unchanged on an edit when not chosen
    std::optional<QString> bandeira;
    QString cnpj;
};

int proximaOrdem(db::Connection& banco);

enum class Resultado { Gravado, NomeExistente, Sistema, ContaAberta };

// Inserts the type and its paying source in one transaction; `cod` gets the new COD.
Resultado incluiTipo(db::Connection& banco, const TipoPagamento& tipo, const QDateTime& agora,
                     int* cod = nullptr);
// Rewrites type `cod` and renames its paying source, in one transaction.
Resultado alteraTipo(db::Connection& banco, int cod, const TipoPagamento& tipo, const QDateTime& agora);
// Whether the type is a system one, or its paying source has an open account.
Resultado podeExcluir(db::Connection& banco, int cod);
Resultado excluiTipo(db::Connection& banco, int cod);

} // namespace kolva::tipos_pagamento
