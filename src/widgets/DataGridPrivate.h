#pragma once

// The inner pieces of DataGrid: its own model over the caller's model, the
// cell delegate, the view, the band and footer strips, and the private data.
// Only DataGrid's own sources include this header.

#include "widgets/DataGrid.h"
#include "widgets/NumberInput.h"

#include "app/Seams.h"
#include "text/NumberText.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>
#include <cmath>


namespace qorvel::widgets {

// ---------------------------------------------------------------------------
// Helpers

namespace gridinternal {

inline bool numericValue(const QVariant &v, double *out) { return gridNumericValue(v, out); }

// Excel number format for a grid column format: fixed places carry over,
// optional places ("0.##") and "as stored" become General.
inline QString excelFormat(const QString &format)
{
    if (format.isEmpty() || format.contains(QLatin1Char('#')))
        return QString();
    return format;
}

inline const QColor kReadOnlyBackground(0xF2, 0xF4, 0xF7);
// Its text colour: fixed too, so the cells stay readable under a dark scheme.
inline const QColor kReadOnlyText(0x1D, 0x27, 0x33);

} // namespace gridinternal

using namespace gridinternal;

// ---------------------------------------------------------------------------
// The grid's own model: grid columns over the model's columns

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DataGrid::Private *p) : p_(p) {}
    // The grid mirrors its model's structural changes through these.
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !src ? 0 : src->rowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(cols.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && src && src->canFetchMore(QModelIndex());
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!parent.isValid() && src)
            src->fetchMore(QModelIndex());
    }

    QVariant sourceValue(int row, int column) const
    {
        if (!src || column < 0 || column >= srcCol.size() || srcCol[column] < 0)
            return QVariant();
        return src->data(src->index(row, srcCol[column]), Qt::EditRole);
    }
    QString displayText(int row, int column) const
    {
        if (column < 0 || column >= cols.size())
            return QString();
        if (cols[column].kind == GridColumnKind::RowNumber)
            return QString::number(row + 1);
        return gridDisplayText(sourceValue(row, column), cols[column]);
    }
    bool cellEditable(int column) const
    {
        return !readOnly && column >= 0 && column < cols.size() && cols[column].editable &&
               cols[column].kind != GridColumnKind::RowNumber;
    }

    void resolveColumns()
    {
        srcCol.fill(-1, cols.size());
        if (!src)
            return;
        QHash<QString, int> byName;
        for (int c = src->columnCount() - 1; c >= 0; --c) {
            QVariant name = src->headerData(c, Qt::Horizontal, DataGrid::FieldNameRole);
            if (!name.isValid())
                name = src->headerData(c, Qt::Horizontal, Qt::DisplayRole);
            byName.insert(name.toString().toLower(), c);
        }
        for (int i = 0; i < cols.size(); ++i)
            srcCol[i] = byName.value(cols[i].key.toLower(), -1);
    }

    void reset(const std::function<void()> &change)
    {
        beginResetModel();
        change();
        resolveColumns();
        endResetModel();
    }

    DataGrid::Private *p_;
    QPointer<QAbstractItemModel> src;
    QList<GridColumn> cols;
    QList<int> srcCol;
    bool readOnly = false;
    bool readOnlyStyle = true;
};

// ---------------------------------------------------------------------------
// Editors: a line edit; numeric columns take numbers only.

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridModel *m, QObject *parent) : QStyledItemDelegate(parent), m_(m) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        const GridColumn &c = m_->cols.at(index.column());
        if (c.kind == GridColumnKind::Number || c.kind == GridColumnKind::ChangePercent) {
            acceptNumbersOnly(e);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        const QVariant v = index.data(Qt::EditRole);
        const GridColumn &c = m_->cols.at(index.column());
        double d = 0;
        if ((c.kind == GridColumnKind::Number || c.kind == GridColumnKind::ChangePercent) && numericValue(v, &d))
            e->setText(text::formatNumber(d));
        else
            e->setText(v.toString());
        e->selectAll();
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        model->setData(index, e->text(), Qt::EditRole);
    }

private:
    GridModel *m_;
};

// ---------------------------------------------------------------------------
// The view: Enter moves to the next editable cell.

class GridView : public QTableView {
public:
    explicit GridView(DataGrid *grid) : QTableView(grid), grid_(grid) {}
    bool enterMoves = false;
    // Commits and closes an open editor (moving the current cell away and back).
    void commitEdit()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        const QModelIndex i = currentIndex();
        setCurrentIndex(QModelIndex());
        setCurrentIndex(i);
    }

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (enterMoves && hint == QAbstractItemDelegate::SubmitModelCache) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (!grid_->moveToNextEditable())
                focusNextChild();
            return;
        }
        QTableView::closeEditor(editor, hint);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (enterMoves && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            state() != QAbstractItemView::EditingState) {
            if (!grid_->moveToNextEditable())
                focusNextChild();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    DataGrid *grid_;
};

// ---------------------------------------------------------------------------
// Footer and band rows, painted in line with the header sections.

class GridStrip : public QWidget {
public:
    enum Kind { Footer, Bands };
    GridStrip(DataGrid::Private *p, Kind kind, QWidget *parent) : QWidget(parent), p_(p), kind_(kind)
    {
        setFixedHeight(fontMetrics().height() + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DataGrid::Private *p_;
    Kind kind_;
};

// ---------------------------------------------------------------------------

class DataGrid::Private {
public:
    DataGrid *q;
    GridModel *model = nullptr;
    GridView *view = nullptr;
    GridStrip *footer = nullptr;
    GridStrip *bandBar = nullptr;
    QList<GridBand> bands;
    bool externalFooter = false;
    QVariantMap footerValues; // key -> sum
    EditHandler handler;
    QList<QMetaObject::Connection> sourceConnections;

    QRect sectionRect(int column, int height) const
    {
        const QHeaderView *h = view->horizontalHeader();
        const int x0 = view->viewport()->geometry().left();
        return QRect(x0 + h->sectionViewportPosition(column), 0, h->sectionSize(column), height);
    }

    void computeFooter()
    {
        if (externalFooter) {
            footer->update();
            return;
        }
        footerValues.clear();
        QList<int> sumCols;
        for (int c = 0; c < model->cols.size(); ++c)
            if (model->cols[c].sum)
                sumCols << c;
        if (!sumCols.isEmpty() && model->src) {
            const int rows = model->src->rowCount();
            for (int c : sumCols) {
                double s = 0;
                for (int r = 0; r < rows; ++r) {
                    double d = 0;
                    if (numericValue(model->sourceValue(r, c), &d))
                        s += d;
                }
                footerValues.insert(model->cols[c].key, s);
            }
        }
        footer->update();
    }

    QString footerTextOf(int column) const
    {
        const GridColumn &c = model->cols.at(column);
        if (!c.sum)
            return QString();
        double d = 0;
        if (!numericValue(footerValues.value(c.key), &d))
            return QString();
        const QString t = text::formatNumber(d, c.sumFormat.isEmpty() ? c.format : c.sumFormat);
        return c.zeroAsEmpty && t == QLatin1String("0") ? QString() : t;
    }

    // Grid columns of a band, by logical index.
    QPair<int, int> bandRange(const GridBand &b) const
    {
        return {q->columnIndex(b.firstKey), q->columnIndex(b.lastKey)};
    }
};


} // namespace qorvel::widgets
