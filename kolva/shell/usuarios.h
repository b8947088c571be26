#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace kolva::usuarios {

// Texts of the level list and the levels stored in senhas.NIVEL.
inline const QString NivelAdminTexto = QStringLiteral("ADMINSTRADOR");
inline const QString NivelFuncTexto = QStringLiteral("FUNCIONARIO");
inline const QString NivelAdmin = QStringLiteral("ADMIN");
inline const QString NivelFunc = QStringLiteral("FUNC");

// "ADMINSTRADOR" -> "ADMIN", "FUNCIONARIO" -> "FUNC".
QString nivelDaLista(const QString& texto);
// The list text for a stored level; empty for any other level.
QString textoDoNivel(const QString& nivel);

enum class Campo { Nome, Login };

// Whether a user (deleted ones included) has this name or login.
bool DadosExistemUsuarios(db::Connection& banco, Campo campo, const QString& valor);

// A percentage typed as Brazilian text ("12,5"). Throws std::runtime_error with a Portuguese
// text when it is not a number.
text::Currency lerPercentual(const QString& texto);

struct DadosUsuario {
    QString nome;
    QString login;
    QString senha;
    QString nivel;
    text::Currency comissao;
    std::optional<text::Currency> descMax; // empty: stored as NULL
};

// The picture stored for users without a photo (PNG).
QByteArray fotoPadrao();

// What a write of a user found: done, or a name or login that a user (deleted ones included)
// already has. Adding and editing check again under a lock that every station takes, so two
// stations cannot both write the same name or login.
enum class Gravacao { Gravado, NomeExiste, LoginExiste };

// Inserts the user and its permission row (flags left to their defaults) in one transaction;
// the new user's COD in `cod`.
Gravacao incluiUsuario(db::Connection& banco, const DadosUsuario& dados, const QByteArray& imagem,
                       int* cod = nullptr);

// Writes the user's row; the picture only when one is given. The name and the login are
// checked only when asked (when they were changed). A row that is gone throws DbError.
Gravacao alteraUsuario(db::Connection& banco, int cod, const DadosUsuario& dados,
                       const std::optional<QByteArray>& imagem, bool verificaNome = false,
                       bool verificaLogin = false);

// Soft delete; the permission row stays. A row that is gone throws DbError.
void excluiUsuario(db::Connection& banco, int cod);

// The stored password of the user (empty when the row is gone).
QString senhaDoUsuario(db::Connection& banco, int cod);

// The live users, in COD order: the grid of the users register.
class UsuariosModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colNome, colLogin, colNivel, colComissao, colDescMax, NumColunas };

    struct Linha {
        int cod = 0;
        QString nome;
        QString login;
        QString senha;
        QString nivel;
        QVariant comissao;
        QVariant descMax;
        QByteArray image;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void refresh(db::Connection& banco);
    void clear();
    const Linha& linha(int row) const { return linhas_.at(row); }
    int rowOfCod(int cod) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<Linha> linhas_;
};

} // namespace kolva::usuarios
