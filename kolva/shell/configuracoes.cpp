/*
 * Backs the pages of the settings window. The captions map ConfigPage to tab text by position.
 * Each save binds its page's values into an UPDATE of the `config` row chosen by COD and writes
 * its station keys. A value left unchosen is bound as a typed null, which COALESCE(:X, X) turns
 * back into the stored value, so the column keeps it. Fixed tables give the label-digit presets,
 * the printer makes with their feed presets, and the scale models.
 */
#include "kolva/shell/configuracoes.h"
#include "kolva/platform/db/query.h"
#include <array>

namespace kolva::shell {

namespace {

// The order must match ConfigPage: configPageCaption indexes this array by the enum's value, and
// configPageByCaption casts the found index back.
const std::array<const char*, 7> Captions = {"Dados",     "Geral",  "Impressoras", "Balanças",
                                             "Etiquetas", "Cupons", "Dados NFC-e"};

// Gives a null of string type for an unchosen value, so the SQL's COALESCE keeps the column.
QVariant optionalText(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString));
}

QVariant optionalSimNao(const std::optional<bool>& v) {
    return v ? QVariant(simNao(*v)) : QVariant(QMetaType(QMetaType::QString));
}

bool positiveWholeNumber(const QString& text) {
    bool ok = false;
    // Trims, then needs both a successful parse and a value above zero: " 9600 " passes, while
    // "0", "-5" and "96a" fail.
    return text.trimmed().toInt(&ok) > 0 && ok;
}

ConfigRefresh refreshOf(ConfigPage page) {
    ConfigRefresh r;
    r.page = page;
    return r;
}

} // namespace

QString configPageCaption(ConfigPage page) {
    // There is no range check, so `page` must be one of the seven enumerators.
    return QString::fromUtf8(Captions[static_cast<size_t>(page)]);
}

std::optional<ConfigPage> configPageByCaption(const QString& caption) {
    // Each caption is matched exactly and case-sensitively; unknown text gives nullopt.
    for (size_t i = 0; i < Captions.size(); ++i)
        if (caption == QString::fromUtf8(Captions[i])) return static_cast<ConfigPage>(i);
    return std::nullopt;
}

bool configPageAsksOkCancel(ConfigPage page) {
    return page == ConfigPage::Dados || page == ConfigPage::Geral || page == ConfigPage::Cupons ||
           page == ConfigPage::DadosNfce;
}

ConfigRefresh saveDados(db::Connection& c, int cod, const ConfigDados& v) {
    db::Query q(c, "UPDATE config SET RAZAOSOCIAL=:RAZAOSOCIAL, EMPRESA=:EMPRESA, CNPJ=:CNPJ, IE=:IE, "
                   "ENDERECO=:ENDERECO, NUM=:NUM, FONES=:FONES, BAIRRO=:BAIRRO, CIDADE=:CIDADE, UF=:UF, "
                   "DDDPADRAO=:DDDPADRAO, CEPPADRAO=:CEPPADRAO, SITE=:SITE, EMAIL=:EMAIL WHERE COD=:COD");
    // All fourteen fields are written as given, empty strings included.
    q.bind("RAZAOSOCIAL", v.RAZAOSOCIAL)
        .bind("EMPRESA", v.EMPRESA)
        .bind("CNPJ", v.CNPJ)
        .bind("IE", v.IE)
        .bind("ENDERECO", v.ENDERECO)
        .bind("NUM", v.NUM)
        .bind("FONES", v.FONES)
        .bind("BAIRRO", v.BAIRRO)
        .bind("CIDADE", v.CIDADE)
        .bind("UF", v.UF)
        .bind("DDDPADRAO", v.DDDPADRAO)
        .bind("CEPPADRAO", v.CEPPADRAO)
        .bind("SITE", v.SITE)
        .bind("EMAIL", v.EMAIL)
        .bind("COD", cod)
        .execOne();
    return refreshOf(ConfigPage::Dados);
}

ConfigRefresh saveGeral(db::Connection& c, int cod, const ConfigGeral& v, settings::StationSettings& s,
                        Session* session) {
    db::Query q(c,
                "UPDATE config SET SENHACANCELAR=:SENHACANCELAR, AUDITORIAAUTOM=:AUDITORIAAUTOM, "
                "ZERARCONTADOR=COALESCE(:ZERARCONTADOR, ZERARCONTADOR), ESTOQUE=COALESCE(:ESTOQUE, ESTOQUE) "
                "WHERE COD=:COD");
    // The two switches are always written; zerarContador and estoque only when chosen.
    q.bind("SENHACANCELAR", simNao(v.senhaCancelar))
        .bind("AUDITORIAAUTOM", simNao(v.auditoriaAutomatica))
        .bind("ZERARCONTADOR", optionalSimNao(v.zerarContador))
        .bind("ESTOQUE", optionalSimNao(v.estoque))
        .bind("COD", cod)
        .execOne();
    s.write(QStringLiteral("NUMDIASCONTA"), v.numDiasConta);
    s.write(QStringLiteral("TIPOPROCURA"), v.tipoProcura);
    s.write(QStringLiteral("ABERTURAAUTOMATICABALCAO"), simNao(v.aberturaAutomatica));
    // The session follows only the values chosen, and only when someone is logged in.
    if (session) {
        if (v.zerarContador) session->ZerarContadorAtivo = *v.zerarContador;
        if (v.estoque) session->ControleEstoque = *v.estoque;
    }
    ConfigRefresh r = refreshOf(ConfigPage::Geral);
    r.diasConta = v.numDiasConta;
    return r;
}

ConfigRefresh saveImpressoras(const ConfigImpressoras& v, settings::StationSettings& s) {
    // Any negative position is stored as -1, so -3 becomes "-1".
    s.write(QStringLiteral("IMPRESSORA"), QString::number(v.impressora < 0 ? -1 : v.impressora));
    s.write(QStringLiteral("FABIMPRESSORA"), v.fabricante);
    s.write(QStringLiteral("RETRAIRIMPRESSORA"), v.retrair);
    s.write(QStringLiteral("LINHASRODAPEIMPRESSORA"), v.linhasRodape);
    return refreshOf(ConfigPage::Impressoras);
}

QString baudRateInvalido(const QString& text) {
    return QStringLiteral("Baud Rate inválido: \"%1\". Informe um número inteiro.").arg(text);
}

std::optional<QString> checkBalancas(const ConfigBalancas& v) {
    // Blank text passes and is stored as it stands. "9600" passes, while "0" or "abc" gives the
    // message.
    if (!v.velocidade.trimmed().isEmpty() && !positiveWholeNumber(v.velocidade))
        return baudRateInvalido(v.velocidade);
    return std::nullopt;
}

ConfigRefresh saveBalancas(const ConfigBalancas& v, settings::StationSettings& s) {
    s.write(QStringLiteral("BALANCA"), v.balanca);
    s.write(QStringLiteral("PORTABALANCA"), v.porta);
    s.write(QStringLiteral("TEMPOLERPESO"), v.tempoLerPeso);
    s.write(QStringLiteral("VELOCIDADEBALANCA"), v.velocidade);
    s.write(QStringLiteral("ATIVARMONITORBALANCA"), simNao(v.ativarMonitor));
    return refreshOf(ConfigPage::Balancas);
}

ConfigRefresh saveEtiquetas(db::Connection& c, int cod, const ConfigEtiquetas& v) {
    db::Query q(c, "UPDATE config SET ETIQUETAPESO=COALESCE(:ETIQUETAPESO, ETIQUETAPESO), "
                   "DIGITOSCOD=:DIGITOSCOD, DIGITOSPRECOPESO=:DIGITOSPRECOPESO WHERE COD=:COD");
    q.bind("ETIQUETAPESO", optionalText(v.etiquetaPeso))
        .bind("DIGITOSCOD", v.digitosCod)
        .bind("DIGITOSPRECOPESO", v.digitosPrecoPeso)
        .bind("COD", cod)
        .execOne();
    return refreshOf(ConfigPage::Etiquetas);
}

ConfigRefresh saveCupons(db::Connection& c, int cod, const ConfigCupons& v, settings::StationSettings& s,
                         Session* session) {
    db::Query q(c, "UPDATE config SET CUPOMRESUMIDO=:CUPOMRESUMIDO, "
                   "EXIBIRNOMEEMPRESACUPOM=:EXIBIRNOMEEMPRESACUPOM, MSGCABECALHOCUPOM=:MSGCABECALHOCUPOM, "
                   "MSGRODAPECUPOM=:MSGRODAPECUPOM WHERE COD=:COD");
    q.bind("CUPOMRESUMIDO", simNao(v.cupomResumido))
        .bind("EXIBIRNOMEEMPRESACUPOM", simNao(v.exibirNomeEmpresa))
        .bind("MSGCABECALHOCUPOM", v.msgCabecalho)
        .bind("MSGRODAPECUPOM", v.msgRodape)
        .bind("COD", cod)
        .execOne();
    s.write(QStringLiteral("LIMITARDIGITOSPEDIDO"), v.limiteDigitos);
    s.write(QStringLiteral("IMPRIMEITEM"), simNao(v.imprimeItem));
    s.write(QStringLiteral("IMPRIMEAUTO"), simNao(v.imprimeAuto));
    // Unlike saveGeral, both switches are always copied into a logged-in session.
    if (session) {
        session->ImprimeItemAtivo = v.imprimeItem;
        session->ImprimeAutoAtivo = v.imprimeAuto;
    }
    return refreshOf(ConfigPage::Cupons);
}

ConfigRefresh saveNfce(db::Connection& c, int cod, const ConfigNfce& v) {
    db::Query q(c, "UPDATE config SET CODIBGEMUNICIPIO=:CODIBGEMUNICIPIO, TIPOAMBIENTE=:TIPOAMBIENTE, "
                   "FUSOHORARIO=:FUSOHORARIO WHERE COD=:COD");
    // Only the first character of the picked text is stored: "1 - Produção" gives "1", and no pick
    // gives an empty string.
    q.bind("CODIBGEMUNICIPIO", v.codIbgeMunicipio)
        .bind("TIPOAMBIENTE", v.tipoAmbiente.left(1))
        .bind("FUSOHORARIO", v.fusoHorario)
        .bind("COD", cod)
        .execOne();
    return refreshOf(ConfigPage::DadosNfce);
}

// Either label type sets both counts. Any other text returns both empty and changes neither field.
DigitosEtiqueta presetEtiquetaPeso(const QString& item) {
    if (item == QStringLiteral("Peso")) return {QStringLiteral("5"), QStringLiteral("5")};
    if (item == QStringLiteral("Preço")) return {QStringLiteral("4"), QStringLiteral("7")};
    return {};
}

DigitosEtiqueta presetDigitosCodigo(const QString& item) {
    // Choosing one field's count sets the other so the two add up to 11: code 4 gives price 7, and
    // code 6 gives price 5. The picked field's own side is nullopt and stays as typed.
    if (item == QStringLiteral("4")) return {std::nullopt, QStringLiteral("7")};
    if (item == QStringLiteral("5")) return {std::nullopt, QStringLiteral("6")};
    if (item == QStringLiteral("6")) return {std::nullopt, QStringLiteral("5")};
    return {};
}

DigitosEtiqueta presetDigitosPreco(const QString& item) {
    // The mirror of the code presets: price 5 gives code 6, and price 7 gives code 4.
    if (item == QStringLiteral("5")) return {QStringLiteral("6"), std::nullopt};
    if (item == QStringLiteral("6")) return {QStringLiteral("5"), std::nullopt};
    if (item == QStringLiteral("7")) return {QStringLiteral("4"), std::nullopt};
    return {};
}

void storeFotoIni(db::Connection& c, int cod, const QByteArray& picture, const QString& tipoImage) {
    db::Query q(c, "UPDATE config SET FOTOINI=:FOTOINI, TIPOIMAGE=:TIPOIMAGE WHERE COD=:COD");
    // Unlike the page saves, this runs exec, not execOne.
    q.bind("FOTOINI", picture).bind("TIPOIMAGE", tipoImage).bind("COD", cod).exec();
}

void storeLogotipo(db::Connection& c, int cod, const QByteArray& picture) {
    db::Query q(c, "UPDATE config SET LOGOTIPO=:LOGOTIPO WHERE COD=:COD");
    q.bind("LOGOTIPO", picture).bind("COD", cod).exec();
}

QString tipoImageOf(const QString& fileName) {
    // "foto.bmp" gives "bmp"; a name shorter than three characters is returned whole.
    return fileName.right(3);
}

namespace {
struct MakeRow {
    const char* make;
    std::optional<PresetImpressora> preset;
};
// The make list shows the makes in this order. A make with nullopt presets nothing, just as
// unknown text does.
const MakeRow Makes[] = {
    {"DARUMA", PresetImpressora{2, 1}},
    {"EPSON", PresetImpressora{2, 1}},
    {"EPSON-TM-U22PD", PresetImpressora{4, 1}},
    {"BEMATECH", PresetImpressora{2, 1}},
    {"BEMATECH-MP2500TH", PresetImpressora{2, 1}},
    {"BEMATECH - MP-4200TH", PresetImpressora{2, 1}},
    {"BEMATECH-MP20TH", PresetImpressora{2, 1}},
    {"MECAF", PresetImpressora{2, 1}},
    {"DIEBOLD", PresetImpressora{2, 1}},
    {"IBM", PresetImpressora{2, 1}},
    {"ELGIN - NIX", PresetImpressora{2, 1}},
    {"ELGIN - VOX", PresetImpressora{2, 1}},
    {"SAMSUNG - SRP350P", std::nullopt},
};
} // namespace

QStringList printerMakes() {
    QStringList out;
    for (const MakeRow& r : Makes)
        out << QString::fromLatin1(r.make);
    return out;
}

std::optional<PresetImpressora> presetFabricante(const QString& make) {
    // Exact match; the preset of the first equal entry is returned.
    for (const MakeRow& r : Makes)
        if (make == QLatin1String(r.make)) return r.preset;
    return std::nullopt;
}

QStringList scaleModels() {
    return {"balNenhum",   "balAFTS",       "balDigitron",   "balFilizola", "balGenerica", "balLider",
            "balLucasTec", "balMagellan",   "balMagna",      "balMuller",   "balRinnert",  "balSaturno",
            "balToledo",   "balToledo2090", "balToledo2180", "balUrano",    "balUranoPOP"};
}

// Only an empty value is replaced with "0", so a saved limit survives each creation of the window.
void writeLimiteDigitosDefault(settings::StationSettings& s) {
    if (s.read(QStringLiteral("LIMITARDIGITOSPEDIDO")).isEmpty())
        s.write(QStringLiteral("LIMITARDIGITOSPEDIDO"), QStringLiteral("0"));
}

} // namespace kolva::shell
