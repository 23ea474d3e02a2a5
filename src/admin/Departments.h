#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qorvel {

class Database;

// One row of tb_dwTree.
struct Department {
    qint64 id = 0;
    QString name;
    qint64 pid = 0;      // 0 for a top-level department
    int level = 0;       // dwLevel, 0 for top level
    int order = 0;       // dwOrder among siblings, from 1
    QString index;       // dwIndex path code
    QString product;     // zycp
    QString productUnit; // zycpdw
};

// Every department in tree-loading order (dwLevel, dwOrder), so that a parent
// comes before its children.
QList<Department> loadDepartments(const Database &db);
std::optional<Department> findDepartment(const Database &db, qint64 id);

} // namespace qorvel
