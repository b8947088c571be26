#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kolva::settings {

// An INI file with Windows semantics: sections and keys found regardless of letter case,
// values taken as the text after the first "=" with blanks trimmed, the file kept in the
// Windows code page. Writing keeps every other line as it was.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Throws std::runtime_error when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QStringList load() const;
    void save(const QStringList& lines) const;
    // Index of the key's line in the section, or -1; sectionEnd receives the line after
    // the section's last key (or -1 when the section is missing).
    int find(const QStringList& lines, const QString& section, const QString& key, int* sectionEnd) const;

    QString path_;
};

} // namespace kolva::settings
