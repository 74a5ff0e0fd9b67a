#pragma once
// Where the program's database is: an SQLite file (a path, "K7100.db" by default) or a PostgreSQL server
// given as a connection URI, "postgresql://user@host:port/dbname?sslmode=require", or as the client
// library's keyword/value string, "host=dbhost dbname=k7100 user=lab sslmode=require". The options
// (sslmode, sslrootcert, connect_timeout, ...) go to the server's client library as they are; a
// password, when there is none in the URI, comes from the client library's own conventions (PGPASSWORD,
// ~/.pgpass). The program never writes a password anywhere, and never shows one.
//
// The windows read the location from "database.txt" (one line) in the working directory; without that file
// they use K7100.db there.
#include <QString>
#include <optional>

namespace DatabaseLocation {

QString fileName(); // "database.txt"

// True for "postgresql://...", "postgres://..." and a keyword/value string of the client library's keywords.
bool isServer(const QString &location);

struct Server {
    QString host;  // "" = the client library's default (the local socket)
    int port = -1; // -1 = the default
    QString user;
    QString password; // only when written in the URI
    QString database;
    QString options; // "key=value;key=value": the URI's query options
};
// nullopt with *error for a URI that cannot be read.
std::optional<Server> parseServer(const QString &location, QString *error = nullptr);

// The location as it may be shown, written or logged: every password in it replaced by "***" (in the URI's
// user part, as a password= or sslpassword= option, in a keyword/value string) and control characters
// escaped.
QString display(const QString &location);
// The same masking for any text that may hold an address (a message, an engine's error).
QString maskPasswords(const QString &text);

// The location the windows use: the first non-empty line of database.txt in workDir (a relative file path
// taken from workDir), else K7100.db in workDir. "" with *error (naming database.txt) for a database.txt
// that cannot be read, or whose line is neither a server's address nor a plain file path (control
// characters, another scheme's URL): such a line never becomes a new database.
QString forWindows(const QString &workDir, QString *error = nullptr);

// A location from the command line: a URI as it is, a file path taken from workDir; "" = K7100.db there.
QString resolve(const QString &given, const QString &workDir);

} // namespace DatabaseLocation
