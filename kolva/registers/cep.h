#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kolva::settings {
class StationSettings;
}

// Postal-code look-ups over HTTP: the XML web service of the suppliers window and the postal
// service's mobile page of the customers window.
namespace kolva::cep {

inline const QString FalhaConsulta = QStringLiteral("CEP incorreto, ou problema ao consultar na internet");
inline const QByteArray UserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2";

// Station settings naming each service's base address; empty means the public one.
inline const QString ChaveWebService = QStringLiteral("URLCEPWEBSERVICE");
inline const QString ChaveWebPage = QStringLiteral("URLCEPWEBPAGE");
inline const QString PadraoWebService = QStringLiteral("http://cep.republicavirtual.com.br");
inline const QString PadraoWebPage = QStringLiteral("http://m.correios.com.br");

struct Endereco {
    QString logradouro;
    QString bairro;
    QString cidade;
    QString uf;
};

// The XML service's answer: street (type + " " + name), district, city and state; nothing
// when the bytes are not an XML document.
std::optional<Endereco> leRespostaXml(const QByteArray& resposta);

// The mobile page walked line by line; throws std::out_of_range when a line it needs is
// missing. A page without tag lines gives four empty texts.
Endereco leRespostaPagina(const QByteArray& resposta);

// Time limits of every look-up (connect, whole exchange), in milliseconds.
void setTempos(int conexaoMs, int totalMs);

// The look-ups themselves (eight digits / the formatted code); nothing on any failure.
std::optional<Endereco> consultaWebService(settings::StationSettings& settings, const QString& digitos);
std::optional<Endereco> consultaWebPage(settings::StationSettings& settings, const QString& cepFormatado);

} // namespace kolva::cep
