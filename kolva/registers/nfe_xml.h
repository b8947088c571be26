#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// What the NF-e viewer shows of an invoice file; nothing of it is stored.
namespace kolva::nfe {

struct Nota {
    QString chave, natOp, numero, serie, emissao;              // infNFe/@Id and ide
    QString cnpj, razaoSocial, fantasia;                       // emit
    QString endereco, numeroEndereco, bairro, cep, cidade, uf; // emit/enderEmit
    QVector<QStringList> itens; // 7 cells each: cProd, xProd, uCom, qCom, vUnCom, vProd, pICMS
};

struct Leitura {
    bool ok = false;
    QString erro;         // the parser's message when the file is not well-formed
    bool temNota = false; // the file holds infNFe under the first child of its root
    Nota nota;
};

// Reads nfeProc > NFe > infNFe by local name (any namespace); a DTD is refused and no
// entity is ever fetched. Missing elements leave their values empty.
Leitura leNota(const QByteArray& xml);

} // namespace kolva::nfe
