#pragma once
#include <QByteArray>
#include <QString>
#include <ostream>

// Readable GoogleTest output for Qt texts and bytes (line breaks and control bytes escaped).
inline void PrintTo(const QString& text, std::ostream* os) {
    QString shown = text;
    shown.replace("\r", "\\r").replace("\n", "\\n\n");
    *os << "\n\"" << shown.toStdString() << "\"";
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << "\n";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n')
            *os << "\\n\n";
        else if (u < 0x20 || u >= 0x7F)
            *os << "\\x"
                << "0123456789ABCDEF"[u >> 4] << "0123456789ABCDEF"[u & 15];
        else
            *os << c;
    }
}
