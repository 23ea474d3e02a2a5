// Builds the template database Empty.db from the schema and seed SQL files
// kept as text in the repository: mkdb OUT.db FILE.sql [FILE.sql ...]
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkdb OUT.db FILE.sql [FILE.sql ...]\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: cannot create %s\n", tmp.c_str());
        return 1;
    }
    int rc = 0;
    for (int i = 2; i < argc && rc == 0; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mkdb: cannot read %s\n", argv[i]);
            rc = 1;
            break;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        char *msg = nullptr;
        const std::string script = "BEGIN;\n" + ss.str() + "\nCOMMIT;";
        if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            std::fprintf(stderr, "mkdb: %s: %s\n", argv[i], msg ? msg : "error");
            sqlite3_free(msg);
            rc = 1;
        }
    }
    if (rc == 0)
        sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != 0) {
        std::remove(tmp.c_str());
        return rc;
    }
    std::remove(out.c_str());
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "mkdb: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
