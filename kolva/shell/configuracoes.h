#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/shell/session.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The saves of the settings window, one per page: the page's values in, the `config` row
// (by its COD) and the station settings out. Each save writes the database first, then the
// station settings and the session switches; a `config` row that is gone throws DbError and
// nothing is written.
namespace kolva::shell {

enum class ConfigPage { Dados, Geral, Impressoras, Balancas, Etiquetas, Cupons, DadosNfce };

// The page captions in tab order.
QString configPageCaption(ConfigPage page);
std::optional<ConfigPage> configPageByCaption(const QString& caption);
// "Dados", "Geral", "Cupons" and "Dados NFC-e" ask with OK/Cancel; the others with Yes/No.
bool configPageAsksOkCancel(ConfigPage page);

// What a save tells the other windows (App::configSaved): the page saved and the values they
// take from it. Every holder of a copy of `config` re-reads it after any save.
struct ConfigRefresh {
    ConfigPage page = ConfigPage::Dados;
    std::optional<QString> diasConta; // the main window's days field of the due-bills panel
};

struct ConfigDados {
    QString RAZAOSOCIAL, EMPRESA, CNPJ, IE, ENDERECO, NUM, FONES, BAIRRO, CIDADE, UF, DDDPADRAO, CEPPADRAO,
        SITE, EMAIL;
};

struct ConfigGeral {
    bool senhaCancelar = false;
    std::optional<bool> zerarContador; // nothing chosen: column and switch stay
    std::optional<bool> estoque;
    bool auditoriaAutomatica = false;
    QString numDiasConta;
    QString tipoProcura;
    bool aberturaAutomatica = false;
};

struct ConfigImpressoras {
    int impressora = -1; // position in the printer list; -1 when none is chosen
    QString fabricante;
    QString retrair;
    QString linhasRodape;
};

struct ConfigBalancas {
    QString balanca, porta, velocidade, tempoLerPeso;
    bool ativarMonitor = false;
};

struct ConfigEtiquetas {
    std::optional<QString> etiquetaPeso; // "P" or "T"; nothing chosen keeps the column
    QString digitosCod;
    QString digitosPrecoPeso;
};

struct ConfigCupons {
    bool cupomResumido = false;
    bool exibirNomeEmpresa = false;
    QString msgCabecalho, msgRodape;
    QString limiteDigitos;
    bool imprimeItem = false;
    bool imprimeAuto = false;
};

struct ConfigNfce {
    QString codIbgeMunicipio;
    QString tipoAmbiente; // the picked item's text ("1 - Produção"); empty when none
    QString fusoHorario;
};

inline QString simNao(bool on) {
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

// Every save answers what the other windows refresh. `session` may be null (no login yet).
ConfigRefresh saveDados(db::Connection& c, int cod, const ConfigDados& v);
ConfigRefresh saveGeral(db::Connection& c, int cod, const ConfigGeral& v, settings::StationSettings& s,
                        Session* session);
ConfigRefresh saveImpressoras(const ConfigImpressoras& v, settings::StationSettings& s);
// A baud rate must be empty (9600) or a positive whole number; answers the message for a bad one.
std::optional<QString> checkBalancas(const ConfigBalancas& v);
// The message for a "Baud Rate:" text that is not a whole number.
QString baudRateInvalido(const QString& text);
ConfigRefresh saveBalancas(const ConfigBalancas& v, settings::StationSettings& s);
ConfigRefresh saveEtiquetas(db::Connection& c, int cod, const ConfigEtiquetas& v);
ConfigRefresh saveCupons(db::Connection& c, int cod, const ConfigCupons& v, settings::StationSettings& s,
                         Session* session);
ConfigRefresh saveNfce(db::Connection& c, int cod, const ConfigNfce& v);

// "Etiqueta de Peso:" presets: the digits of the code and of the weight/price.
struct DigitosEtiqueta {
    std::optional<QString> codigo, preco;
};
DigitosEtiqueta presetEtiquetaPeso(const QString& item);  // "Peso" / "Preço"
DigitosEtiqueta presetDigitosCodigo(const QString& item); // "4" / "5" / "6"
DigitosEtiqueta presetDigitosPreco(const QString& item);  // "5" / "6" / "7"

// The pictures: the file's bytes as they stand.
void storeFotoIni(db::Connection& c, int cod, const QByteArray& picture, const QString& tipoImage);
void storeLogotipo(db::Connection& c, int cod, const QByteArray& picture);
// TIPOIMAGE of a picture file: the last three characters of its name.
QString tipoImageOf(const QString& fileName);

// The printer makes of the make list, in order, and what choosing one presets in
// "Retrair:" and "Linhas Final:" (nothing for a text that is not one of them).
QStringList printerMakes();
struct PresetImpressora {
    int retrair, linhasRodape;
};
std::optional<PresetImpressora> presetFabricante(const QString& make);
// The scale models of the list "Balança:".
QStringList scaleModels();

// The default written when the settings window is created.
void writeLimiteDigitosDefault(settings::StationSettings& s);

} // namespace kolva::shell
