/*
 * Stores and reads the users in the senhas table and shows the live ones in a grid. Adding and
 * editing take one database-wide named lock, check the name and login against every row, then
 * write inside a transaction. Deleting only sets DEL to 'S', and the grid model reloads every row
 * whose DEL is 'N'. Small helpers map the level list texts to the stored level codes, parse
 * percentages and draw the default photo.
 */
#include "kolva/shell/usuarios.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace kolva::usuarios {

// Exact, case-sensitive match; any other text, an empty one included, gives an empty level.
QString nivelDaLista(const QString& texto) {
    if (texto == NivelAdminTexto) return NivelAdmin;
    if (texto == NivelFuncTexto) return NivelFunc;
    return QString();
}

QString textoDoNivel(const QString& nivel) {
    if (nivel == NivelAdmin) return NivelAdminTexto;
    if (nivel == NivelFunc) return NivelFuncTexto;
    return QString();
}

bool DadosExistemUsuarios(db::Connection& banco, Campo campo, const QString& valor) {
    db::Query q(banco, campo == Campo::Nome ? db::Sql("select * from senhas where NOME=:VALOR")
                                            : db::Sql("select * from senhas where LOGIN=:VALOR"));
    q.bind(QStringLiteral("VALOR"), valor).exec();
    return !q.isEmpty();
}

text::Currency lerPercentual(const QString& texto) {
    const auto valor = text::parseAmount(texto);
    // An unparsable text throws, and the message quotes it trimmed, so '  abc ' is reported as
    // 'abc'.
    if (!valor)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um valor numérico válido.").arg(texto.trimmed()).toStdString());
    return *valor;
}

QByteArray fotoPadrao() {
    // A grey head-and-shoulders outline on a light background, 48x48.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(0xe6, 0xe6, 0xe6));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0x9a, 0x9a));
    // Head: a 16x16 circle from x 16 to 32, centred on the 48-pixel width (16 + 8 = 24).
    p.drawEllipse(QRectF(16, 7, 16, 16));
    // Angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of an ellipse centred
    // at (24, 43), closed by a flat edge at y 43.
    p.drawChord(QRectF(8, 26, 32, 34), 0, 180 * 16);
    // Painting must end before the image is encoded.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

namespace {
// An empty optional binds a null value typed as Double, so the column gets NULL rather than 0.
void bindNumero(db::Query& q, const QString& name, const std::optional<text::Currency>& v) {
    if (v)
        q.bind(name, *v);
    else
        q.bind(name, QVariant(QMetaType(QMetaType::Double)));
}
} // namespace

namespace {
// The lock name shared by adding and editing, so a duplicate check and its write run with no other
// add or edit between them.
const QString TravaUsuarios = QStringLiteral("senhas.NOME.LOGIN");

// Checks only the fields asked for, the name first: when both clash it reports NomeExiste; nullopt
// when nothing clashes.
std::optional<Gravacao> repetido(db::Connection& banco, const DadosUsuario& dados, bool nome, bool login) {
    if (nome && DadosExistemUsuarios(banco, Campo::Nome, dados.nome)) return Gravacao::NomeExiste;
    if (login && DadosExistemUsuarios(banco, Campo::Login, dados.login)) return Gravacao::LoginExiste;
    return std::nullopt;
}
} // namespace

Gravacao incluiUsuario(db::Connection& banco, const DadosUsuario& dados, const QByteArray& imagem,
                       int* codNovo) {
    // Held until the function returns, covering both the check and the commit; a clash returns
    // before the transaction starts, so nothing is written.
    db::NamedLock lock(banco, TravaUsuarios);
    if (const auto r = repetido(banco, dados, true, true)) return *r;
    db::Transaction t(banco);
    db::Query ins(banco, "insert into senhas (NOME, NIVEL, COMISSAO, DESCMAX, LOGIN, SENHA, IMAGE) "
                         "values (:NOME, :NIVEL, :COMISSAO, :DESCMAX, :LOGIN, :SENHA, :IMAGE)");
    ins.bind(QStringLiteral("NOME"), dados.nome)
        .bind(QStringLiteral("NIVEL"), dados.nivel)
        .bind(QStringLiteral("COMISSAO"), dados.comissao)
        .bind(QStringLiteral("LOGIN"), dados.login)
        .bind(QStringLiteral("SENHA"), dados.senha)
        .bind(QStringLiteral("IMAGE"), imagem);
    bindNumero(ins, QStringLiteral("DESCMAX"), dados.descMax);
    ins.exec();
    const int cod = static_cast<int>(ins.lastInsertId());
    db::Query perm(banco, "insert into permissoes (CODUSU) values (:CODUSU)");
    perm.bind(QStringLiteral("CODUSU"), cod).exec();
    t.commit();
    // Set only after the commit; a null pointer is allowed.
    if (codNovo) *codNovo = cod;
    return Gravacao::Gravado;
}

Gravacao alteraUsuario(db::Connection& banco, int cod, const DadosUsuario& dados,
                       const std::optional<QByteArray>& imagem, bool verificaNome, bool verificaLogin) {
    db::NamedLock lock(banco, TravaUsuarios);
    if (const auto r = repetido(banco, dados, verificaNome, verificaLogin)) return *r;
    db::Transaction t(banco);
    // IMAGE is left out here so an edit without a new picture keeps the stored one.
    db::Query upd(banco, "update senhas set NOME=:NOME, NIVEL=:NIVEL, COMISSAO=:COMISSAO, DESCMAX=:DESCMAX, "
                         "LOGIN=:LOGIN, SENHA=:SENHA where COD=:COD");
    upd.bind(QStringLiteral("NOME"), dados.nome)
        .bind(QStringLiteral("NIVEL"), dados.nivel)
        .bind(QStringLiteral("COMISSAO"), dados.comissao)
        .bind(QStringLiteral("LOGIN"), dados.login)
        .bind(QStringLiteral("SENHA"), dados.senha)
        .bind(QStringLiteral("COD"), cod);
    bindNumero(upd, QStringLiteral("DESCMAX"), dados.descMax);
    upd.execOne();
    // Same transaction as the main update, so the picture and the other fields commit together.
    if (imagem) {
        db::Query img(banco, "update senhas set IMAGE=:IMAGE where COD=:COD");
        img.bind(QStringLiteral("IMAGE"), *imagem).bind(QStringLiteral("COD"), cod).execOne();
    }
    t.commit();
    return Gravacao::Gravado;
}

void excluiUsuario(db::Connection& banco, int cod) {
    // No lock or transaction: the row stays, so its name and login remain taken for new users.
    db::Query q(banco, "update senhas set DEL='S' where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).execOne();
}

QString senhaDoUsuario(db::Connection& banco, int cod) {
    db::Query q(banco, "select SENHA from senhas where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).exec();
    // No DEL filter, so a soft-deleted user's password is still returned.
    return q.isEmpty() ? QString() : q.str(QStringLiteral("SENHA"));
}

// --- grid model ---

void UsuariosModel::refresh(db::Connection& banco) {
    db::Query q(banco, "select * from senhas where DEL='N' order by COD;");
    q.exec();
    // Rows are read into a local vector first, so the reset brackets only the swap and views keep
    // the old rows while the query runs.
    QVector<Linha> linhas;
    for (q.first(); !q.eof(); q.next()) {
        Linha l;
        l.cod = q.toInt(QStringLiteral("COD"));
        l.nome = q.str(QStringLiteral("NOME"));
        l.login = q.str(QStringLiteral("LOGIN"));
        l.senha = q.str(QStringLiteral("SENHA"));
        l.nivel = q.str(QStringLiteral("NIVEL"));
        l.comissao = q.value(QStringLiteral("COMISSAO"));
        l.descMax = q.value(QStringLiteral("DESCMAX"));
        l.image = q.bytes(QStringLiteral("IMAGE"));
        linhas.push_back(std::move(l));
    }
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

void UsuariosModel::clear() {
    beginResetModel();
    linhas_.clear();
    endResetModel();
}

int UsuariosModel::rowOfCod(int cod) const {
    for (int i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].cod == cod) return i;
    return -1;
}

int UsuariosModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int UsuariosModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NumColunas;
}

namespace {
// A NULL percentage shows as an empty cell; any other value is formatted through Currency.
QString percentual(const QVariant& v) {
    return v.isNull() ? QString() : text::floatToStr(text::Currency(v.toDouble()));
}
} // namespace

QVariant UsuariosModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= linhas_.size()) return {};
    const Linha& l = linhas_[index.row()];
    // Cases follow Coluna; the COD, password and picture stay in the row but have no column.
    switch (index.column()) {
    case colNome:
        return l.nome;
    case colLogin:
        return l.login;
    case colNivel:
        return l.nivel;
    case colComissao:
        return percentual(l.comissao);
    case colDescMax:
        return percentual(l.descMax);
    }
    return {};
}

QVariant UsuariosModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case colNome:
        return QStringLiteral("Nome");
    case colLogin:
        return QStringLiteral("Login");
    case colNivel:
        return QStringLiteral("Nível");
    case colComissao:
        return QStringLiteral("Comissão");
    case colDescMax:
        return QStringLiteral("Desc. Max");
    }
    return {};
}

} // namespace kolva::usuarios
