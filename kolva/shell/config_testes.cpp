/*
 * Produces the printer test of the settings window. A fixed sample receipt is encoded line by line
 * to Windows-1252 with CR LF endings, followed by extra feed lines and then the cut and drawer
 * commands of the station's printer make. All of it goes as one raw job to the chosen queue or to
 * the default one.
 */
#include "kolva/shell/config_testes.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/sale/printer_commands.h"

namespace kolva::shell {

const QStringList& amostraCupom() {
    // Built once on the first call; every call returns the same list.
    static const QStringList lines = {
        " ********** DOCUMENTO NAO FISCAL *********",
        " N. do Pedido: 1",
        " Atendente: ADMIN",
        " Data/Hora: 04/06/2012 09:13",
        " -----------------------------------------",
        " QTD.   DESCRICAO           V.UNI.   VALOR",
        " -----------------------------------------",
        " 001 ANTART. 600ML            3,20    3,20",
        " 001 C. SOL FRITAS           15,50   15,50",
        " 001 COCA-COLA 350ML          2,00    2,00",
        " 001 SC. CUPUAÇU              2,50    2,50",
        " 001 X-BACON                  5,80    5,80",
        " -----------------------------------------",
        " PRODUTOS                            29,00",
        " SERVICO                              0,00",
        " SUBTOTAL                            29,00",
        "                                    ------",
        " TOTAL PAGO                           0,00",
        " TROCO                                0,00",
        " -----------------------------------------",
        "   Desejamos um otimo apetite!",
    };
    return lines;
}

QByteArray textoTesteImpressao(int linhasFinal) {
    QByteArray out;
    for (const QString& line : amostraCupom())
        out += text::toCp1252(line) + "\r\n";
    // With the 21 sample lines and linhasFinal 3, the text ends with 24 CR LF pairs. Zero or a
    // negative count adds no feed lines.
    for (int i = 0; i < linhasFinal; ++i)
        out += "\r\n";
    return out;
}

sale::PrintResult TesteImpressao(settings::StationSettings& settings, const QString& impressora,
                                 int linhasFinal) {
    QString queue = impressora;
    if (queue.isEmpty()) queue = print::sink().defaultPrinter();
    // With no queue named and no default printer, no job is sent. The message tells an unreachable
    // print server apart from a server with no printer installed.
    if (queue.isEmpty())
        return {sale::PrintResult::Failed,
                QStringLiteral("Erro : ") + (print::sink().reachable()
                                                 ? QStringLiteral("nenhuma impressora instalada")
                                                 : print::noPrintServerText())};
    const QByteArray data =
        textoTesteImpressao(linhasFinal) + sale::Guilhotina(settings) + sale::Gaveta(settings);
    return sale::rawJobOn(queue, data);
}

} // namespace kolva::shell
