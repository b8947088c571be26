#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/system/system.h"
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The NFC-e text file for the outside fiscal emitter: one pipe-separated record per line,
// Windows-1252, CR LF after every line.
namespace kolva::sale {

// The start-up values the file depends on, and the program folder ("CaminhoCupom.ini").
struct ConfigNFCe {
    QString modeloFiscal;       // "MODELOFISCAL=": only "NFCE" writes files
    QString caminhoCupomFiscal; // "CAMINHOCUPOMFISCAL=": folder and name prefix of the files
    QString pastaPrograma;
};

// What the file of one sale is made of, as read from the database.
struct DadosNFCe {
    QSqlRecord config;
    QSqlRecord venda;
    QVector<QSqlRecord> itens;      // produtos joined with detmovimento, by detmovimento.COD
    QVector<QSqlRecord> pagamentos; // joined with their payment type, by pagamentos.COD
};

DadosNFCe leDadosNFCe(db::Connection& banco, int codVenda);

// Why the data cannot make a file (a TIPOAMBIENTE that is no whole number, a sale total of
// zero, an item of quantity zero); nothing when it can.
std::optional<QString> validaNFCe(const DadosNFCe& dados);

// The lines of the file, without line ends. `numero` is the document number.
QStringList linhasNFCe(const DadosNFCe& dados, const QString& numero, const QDateTime& agora);

// The folder part of CAMINHOCUPOMFISCAL=, up to its last "/" or "\" (both separate folders).
QString pastaCupomFiscal(const QString& caminho);

// Where the file goes: "Nome" of [Arquivo] in "CaminhoCupom.ini", else the path followed by the
// number in 13 digits and ".txt". Answers the error text when the name cannot be used.
struct DestinoNFCe {
    QString arquivo;
    QString erro;
};
DestinoNFCe destinoNFCe(const ConfigNFCe& config, const QString& numero);

// Creates the folder of CAMINHOCUPOMFISCAL= (one level) when missing; answers the error text.
std::optional<QString> preparaPastaNFCe(const ConfigNFCe& config);

// Everything that can stop the file of this sale (its data, the folder, the name), checked before a
// number is taken; answers the error text.
std::optional<QString> confereNFCe(const DadosNFCe& dados, const ConfigNFCe& config);

// Writes the lines to a temporary file in the same folder and renames it into place, so a
// reader never sees half a file. Answers the error text.
std::optional<QString> gravaArquivoNFCe(const QString& arquivo, const QStringList& linhas);

// What one call produced.
struct ResultadoNFCe {
    QString numero;  // empty when no number was taken
    QString arquivo; // empty when no file was written
    QString erro;    // the operator's message when the file could not be made
};

// The whole writer for a sale that is already closed: checks the data and the folder, takes
// the number (ContadorFiscal "NOVO", "NFCE"), writes the file. With another model it does
// nothing; without a CAMINHOCUPOMFISCAL= value the number is taken and no file written.
ResultadoNFCe GeraArquivoNFCe(db::Connection& banco, const ConfigNFCe& config, const sys::Clock& relogio,
                              int codVenda);

} // namespace kolva::sale
