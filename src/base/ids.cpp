/*
 * Draws ids and raw bytes from Qt's random sources, with hex ids built on the raw bytes.
 */
#include "base/ids.h"

#include <QRandomGenerator>
#include <QUuid>

#include <vector>

namespace dravik {

QByteArray secureRandomBytes(qsizetype count)
{
    // Rounds up to whole words: 5 bytes need 2 words, and the surplus is cut off below.
    std::vector<quint32> words(count / sizeof(quint32) + 1);
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return {reinterpret_cast<const char *>(words.data()), count};
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString newHexId(qsizetype bytes)
{
    return QString::fromLatin1(secureRandomBytes(bytes).toHex());
}

} // namespace dravik
