#include "store/DatabaseLocation.h"

#include "common/PrintableText.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The keywords of PostgreSQL's client library that a keyword/value connection string may hold.
const QStringList &clientKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("host"),
        QStringLiteral("hostaddr"),
        QStringLiteral("port"),
        QStringLiteral("dbname"),
        QStringLiteral("user"),
        QStringLiteral("password"),
        QStringLiteral("passfile"),
        QStringLiteral("require_auth"),
        QStringLiteral("channel_binding"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("client_encoding"),
        QStringLiteral("options"),
        QStringLiteral("application_name"),
        QStringLiteral("fallback_application_name"),
        QStringLiteral("keepalives"),
        QStringLiteral("keepalives_idle"),
        QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"),
        QStringLiteral("tcp_user_timeout"),
        QStringLiteral("replication"),
        QStringLiteral("gssencmode"),
        QStringLiteral("sslmode"),
        QStringLiteral("requiressl"),
        QStringLiteral("sslcompression"),
        QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),
        QStringLiteral("sslpassword"),
        QStringLiteral("sslcertmode"),
        QStringLiteral("sslrootcert"),
        QStringLiteral("sslcrl"),
        QStringLiteral("sslcrldir"),
        QStringLiteral("sslsni"),
        QStringLiteral("requirepeer"),
        QStringLiteral("ssl_min_protocol_version"),
        QStringLiteral("ssl_max_protocol_version"),
        QStringLiteral("krbsrvname"),
        QStringLiteral("gsslib"),
        QStringLiteral("service"),
        QStringLiteral("target_session_attrs"),
        QStringLiteral("load_balance_hosts"),
    };
    return keywords;
}

// A keyword/value string read as the client library reads it: "key = value" pairs separated by blanks, a
// value in single quotes when it holds blanks (\' and \\ inside). nullopt when the text is not one, or
// names a keyword the library does not know.
std::optional<QList<std::pair<QString, QString>>> keywordValues(const QString &text)
{
    QList<std::pair<QString, QString>> pairs;
    const QString s = text.trimmed();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= s.size())
            break;
        QString key;
        while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
            key += s.at(i++);
        skipBlanks();
        if (key.isEmpty() || i >= s.size() || s.at(i) != QLatin1Char('=') || !clientKeywords().contains(key))
            return std::nullopt;
        ++i;
        skipBlanks();
        QString value;
        if (i < s.size() && s.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < s.size()) {
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\') && i < s.size())
                    value += s.at(i++);
                else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else
                    value += c;
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < s.size() && !s.at(i).isSpace()) {
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\') && i < s.size())
                    value += s.at(i++);
                else
                    value += c;
            }
        }
        pairs.append({key, value});
    }
    if (pairs.isEmpty())
        return std::nullopt;
    return pairs;
}

bool isUri(const QString &location)
{
    const QString l = location.trimmed();
    return l.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || l.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Options go on to Qt's driver as "key=value;key=value".
bool passable(const QString &key, const QString &value)
{
    return !key.isEmpty() && !key.contains(QLatin1Char(';')) && !key.contains(QLatin1Char(' '))
        && !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char(' '));
}

} // namespace

namespace DatabaseLocation {

QString fileName()
{
    return QStringLiteral("database.txt");
}

bool isServer(const QString &location)
{
    return isUri(location) || keywordValues(location).has_value();
}

std::optional<Server> parseServer(const QString &location, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Server> {
        if (error)
            *error = QStringLiteral("the database address %1 cannot be read: %2").arg(display(location), why);
        return std::nullopt;
    };
    Server s;
    QStringList options;
    if (!isUri(location)) {
        const auto pairs = keywordValues(location);
        if (!pairs)
            return fail(QStringLiteral("it is neither a postgresql:// address nor a keyword=value string"));
        for (const auto &[key, value] : *pairs) {
            if (key == QLatin1String("host"))
                s.host = value;
            else if (key == QLatin1String("port")) {
                bool ok = false;
                s.port = value.toInt(&ok);
                if (!ok || s.port <= 0 || s.port > 65535)
                    return fail(QStringLiteral("the port \"%1\" is no port number").arg(PrintableText::escaped(value)));
            } else if (key == QLatin1String("user"))
                s.user = value;
            else if (key == QLatin1String("password"))
                s.password = value;
            else if (key == QLatin1String("dbname"))
                s.database = value;
            else if (!passable(key, value))
                return fail(QStringLiteral("the option \"%1\" cannot be passed on").arg(key));
            else
                options << key + QLatin1Char('=') + value;
        }
        s.options = options.join(QLatin1Char(';'));
        return s;
    }
    const QUrl url(location.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return fail(maskPasswords(url.errorString()));
    s.host = url.host();
    s.port = url.port(-1);
    s.user = url.userName(QUrl::FullyDecoded);
    s.password = url.password(QUrl::FullyDecoded);
    s.database = url.path(QUrl::FullyDecoded).mid(1);
    if (s.database.contains(QLatin1Char('/')))
        return fail(QStringLiteral("the database name may not hold \"/\""));
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password")) {
            s.password = value;
            continue;
        }
        if (!passable(key, value))
            return fail(QStringLiteral("the option \"%1\" cannot be passed on").arg(key));
        options << key + QLatin1Char('=') + value;
    }
    s.options = options.join(QLatin1Char(';'));
    return s;
}

QString maskPasswords(const QString &text)
{
    // The user part of a URI: scheme://user:password@host (up to the last "@" before the path).
    static const QRegularExpression userInfo(QStringLiteral(R"((://[^:@/?#\s]*:)[^/?#\s]*@)"));
    // password= and sslpassword= as a URI's query options.
    static const QRegularExpression queryOption(QStringLiteral(R"(([?&](?:ssl)?password=)[^&#\s]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // ... and in a keyword/value string, quoted or not.
    static const QRegularExpression keywordValue(
        QStringLiteral(R"((\b(?:ssl)?password\s*=\s*)('(?:[^'\\]|\\.)*'?|(?:[^\s\\]|\\.)+))"));
    QString masked = text;
    masked.replace(userInfo, QStringLiteral("\\1***@"));
    masked.replace(queryOption, QStringLiteral("\\1***"));
    masked.replace(keywordValue, QStringLiteral("\\1***"));
    return masked;
}

QString display(const QString &location)
{
    if (!isServer(location))
        return PrintableText::escaped(QDir::toNativeSeparators(location));
    return PrintableText::escaped(maskPasswords(location.trimmed()));
}

QString resolve(const QString &given, const QString &workDir)
{
    QString location = given.trimmed();
    if (location.isEmpty())
        return QDir(workDir).filePath(Database::defaultFileName());
    if (isServer(location))
        return location;
    return QDir(workDir).absoluteFilePath(location);
}

QString forWindows(const QString &workDir, QString *error)
{
    QFile file(QDir(workDir).filePath(fileName()));
    if (!file.exists())
        return resolve({}, workDir);
    auto refuse = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(file.fileName()), why);
        return QString();
    };
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("could not be read: ") + file.errorString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1); // written on Windows
        if (line.trimmed().isEmpty())
            continue;
        if (PrintableText::hasControlCharacters(line))
            return refuse(QStringLiteral("holds \"%1\", which is neither a database file's path nor a server's "
                                         "address: it has control characters.")
                              .arg(display(line)));
        static const QRegularExpression otherScheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*://"));
        if (!isServer(line) && otherScheme.match(line).hasMatch())
            return refuse(QStringLiteral("holds \"%1\", which is neither a database file's path nor a server's "
                                         "address: a server's address begins with postgresql://.")
                              .arg(display(line)));
        return resolve(line, workDir);
    }
    return resolve({}, workDir);
}

} // namespace DatabaseLocation
