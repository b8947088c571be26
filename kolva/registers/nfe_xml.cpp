/*
 * Turns an NF-e invoice file into a Leitura for display. arvore parses the bytes with
 * QXmlStreamReader into a tree of No nodes and refuses any DTD. leNota then follows fixed paths
 * through that tree with texto, which yields an empty string when any step is missing. A parse
 * failure leaves ok false with the message in erro. A well-formed file without infNFe under the
 * root's first child gives ok true but temNota false. Each node is owned by its parent through
 * unique_ptr, so the whole tree is freed with the root.
 */
#include "kolva/registers/nfe_xml.h"
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace kolva::nfe {

namespace {
// A small element tree: local names, attributes by local name, the element's own text.
struct No {
    // Holds the local name from r.name(), so a namespace prefix never affects lookups.
    QString nome;
    QXmlStreamAttributes atributos;
    // Collects all character data directly inside this element, including whitespace between its
    // children.
    QString texto;
    std::vector<std::unique_ptr<No>> filhos;

    // Returns the first child with the name, so repeated siblings such as det are reached only by
    // walking filhos.
    const No* filho(const QString& n) const {
        for (const auto& f : filhos)
            if (f->nome == n) return f.get();
        return nullptr;
    }
    // Returns the first child whatever its name.
    const No* primeiro() const { return filhos.empty() ? nullptr : filhos.front().get(); }
};

// Walks the path one name at a time. For example, {"enderEmit", "xLgr"} on an emit without
// enderEmit returns an empty string instead of failing.
QString texto(const No* no, std::initializer_list<const char*> caminho) {
    for (const char* n : caminho) {
        if (!no) return {};
        no = no->filho(QString::fromLatin1(n));
    }
    return no ? no->texto : QString();
}

std::unique_ptr<No> arvore(const QByteArray& xml, QString& erro) {
    QXmlStreamReader r(xml);
    std::unique_ptr<No> raiz;
    // Holds raw pointers to the open elements. They stay valid after the unique_ptr is moved into
    // raiz or into a parent's filhos, because moving a unique_ptr does not move the node.
    std::vector<No*> pilha;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        // Returns at once, before anything declared in the DTD could be used.
        case QXmlStreamReader::DTD:
            erro = QStringLiteral("Arquivo XML com DTD não é aceito.");
            return nullptr;
        case QXmlStreamReader::StartElement: {
            auto no = std::make_unique<No>();
            no->nome = r.name().toString();
            no->atributos = r.attributes();
            No* p = no.get();
            // The first element opened becomes the root. Every later element is appended to the
            // innermost element still open.
            if (pilha.empty())
                raiz = std::move(no);
            else
                pilha.back()->filhos.push_back(std::move(no));
            pilha.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement:
            pilha.pop_back();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Text found outside any element is dropped.
            if (!pilha.empty()) pilha.back()->texto += r.text();
            break;
        default:
            break;
        }
    }
    // A partial tree built before the error is discarded together with raiz.
    if (r.hasError()) {
        erro = QStringLiteral("Erro no XML (linha %1, coluna %2): %3")
                   .arg(r.lineNumber())
                   .arg(r.columnNumber())
                   .arg(r.errorString());
        return nullptr;
    }
    // Input with no element at all still returns null, now with this message.
    if (!raiz) erro = QStringLiteral("Arquivo XML vazio.");
    return raiz;
}
} // namespace

Leitura leNota(const QByteArray& xml) {
    Leitura l;
    const std::unique_ptr<No> raiz = arvore(xml, l.erro);
    if (!raiz) return l;
    l.ok = true;
    // Takes the root's first child whatever its name, so infNFe is found under nfeProc > NFe.
    const No* nfe = raiz->primeiro();
    const No* inf = nfe ? nfe->filho(QStringLiteral("infNFe")) : nullptr;
    if (!inf) return l;
    l.temNota = true;
    Nota& n = l.nota;
    n.chave = inf->atributos.value(QStringLiteral("Id")).toString();
    const No* ide = inf->filho(QStringLiteral("ide"));
    n.natOp = texto(ide, {"natOp"});
    n.numero = texto(ide, {"nNF"});
    n.serie = texto(ide, {"serie"});
    n.emissao = texto(ide, {"dEmi"});
    const No* emitente = inf->filho(QStringLiteral("emit"));
    n.cnpj = texto(emitente, {"CNPJ"});
    n.razaoSocial = texto(emitente, {"xNome"});
    n.fantasia = texto(emitente, {"xFant"});
    n.endereco = texto(emitente, {"enderEmit", "xLgr"});
    n.numeroEndereco = texto(emitente, {"enderEmit", "nro"});
    n.bairro = texto(emitente, {"enderEmit", "xBairro"});
    n.cep = texto(emitente, {"enderEmit", "CEP"});
    n.cidade = texto(emitente, {"enderEmit", "xMun"});
    n.uf = texto(emitente, {"enderEmit", "UF"});

    // Consecutive elements from the first det, up to the first without prod/xProd.
    const auto& filhos = inf->filhos;
    // Skips the children that come before the first det, such as ide, emit and dest.
    std::size_t i = 0;
    while (i < filhos.size() && filhos[i]->nome != QLatin1String("det"))
        ++i;
    // Every child from there on is read as an item, whatever its name. With det, det, total, the
    // loop stops at total because it has no prod/xProd.
    for (; i < filhos.size(); ++i) {
        const No* det = filhos[i].get();
        const QString xProd = texto(det, {"prod", "xProd"});
        const QString cProd = texto(det, {"prod", "cProd"});
        // A child without cProd adds no row but does not end the loop unless its xProd is also
        // empty.
        if (!cProd.isEmpty()) {
            QString icms;
            const No* grupo = det->filho(QStringLiteral("imposto"));
            grupo = grupo ? grupo->filho(QStringLiteral("ICMS")) : nullptr;
            grupo = grupo ? grupo->primeiro() : nullptr;
            // pICMS is read only from an ICMS00 group with a non-empty orig. Every other group
            // leaves the seventh cell empty.
            if (grupo && grupo->nome == QLatin1String("ICMS00") && !texto(grupo, {"orig"}).isEmpty())
                icms = texto(grupo, {"pICMS"});
            n.itens.append({cProd, xProd, texto(det, {"prod", "uCom"}), texto(det, {"prod", "qCom"}),
                            texto(det, {"prod", "vUnCom"}), texto(det, {"prod", "vProd"}), icms});
        }
        if (xProd.isEmpty()) break;
    }
    return l;
}

} // namespace kolva::nfe
