/*
 * Keeps an INI file as a list of lines. Every read reloads and searches the whole file, and every
 * write reloads it, changes or adds one line and saves all the lines again. find() walks the lines
 * while tracking which section it is in, and tells writeString both where the key is and where a
 * new key of that section should go. Files are read and written in code page 1252 with CRLF line
 * ends. Saving goes through QSaveFile, which replaces the old file only on commit.
 */
#include "kolva/platform/settings/ini_file.h"
#include "kolva/platform/text/cp1252.h"
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace kolva::settings {

namespace {
bool isSectionLine(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char('['));
}

// Takes the text between "[" and the first "]", trimmed: "[ Main ]" gives "Main". With no "]", the
// rest of the line is taken.
QString sectionName(const QString& trimmed) {
    const int end = trimmed.indexOf(QLatin1Char(']'));
    return (end < 0 ? trimmed.mid(1) : trimmed.mid(1, end - 1)).trimmed();
}
} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::exists() const {
    return QFile::exists(path_);
}

// A missing or unreadable file gives no lines, so reads return defaults and a write starts a new
// file. The CR before each LF is removed, and the empty piece after a final line break is dropped.
QStringList IniFile::load() const {
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = text::fromCp1252(f.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The file on disk changes only when commit succeeds. Both an open failure and a commit failure
// throw with the path and the file error.
void IniFile::save(const QStringList& lines) const {
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(path_, f.errorString())
                                     .toStdString());
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    f.write(text::toCp1252(text));
    if (!f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(path_, f.errorString())
                                     .toStdString());
}

// A section header that appears again re-enters the section, so keys after it are found and
// sectionEnd moves there. Blank lines and ';' lines do not move sectionEnd, so a new key goes
// right after the last key line, or after the header when the section has none. The first matching
// key wins.
int IniFile::find(const QStringList& lines, const QString& section, const QString& key,
                  int* sectionEnd) const {
    bool inSection = false;
    if (sectionEnd) *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (isSectionLine(t)) {
            inSection = sectionName(t).compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && sectionEnd) *sectionEnd = i + 1;
            continue;
        }
        if (!inSection || t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (sectionEnd) *sectionEnd = i + 1;
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const QStringList lines = load();
    const int i = find(lines, section, key, nullptr);
    if (i < 0) return defaultValue;
    const QString t = lines[i].trimmed();
    // The value is everything after the first "=", so "a = b=c" yields "b=c". One matching pair of
    // surrounding quotes is removed, as in "'x'" to "x".
    QString value = t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && (value.front() == value.back()) &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return find(load(), section, key, nullptr) >= 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = load();
    int sectionEnd = -1;
    const int i = find(lines, section, key, &sectionEnd);
    // The line is rebuilt from the given key, so an existing line loses its spacing and takes the
    // caller's letter case.
    const QString line = key + QLatin1Char('=') + value;
    if (i >= 0)
        lines[i] = line;
    else if (sectionEnd >= 0)
        lines.insert(sectionEnd, line);
    else {
        // A new section is set apart by a blank line unless the file is empty or already ends with
        // one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(line);
    }
    save(lines);
}

} // namespace kolva::settings
