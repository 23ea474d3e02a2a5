#include "widgets/DataGrid.h"

#include "app/Seams.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace qorvel {

// ---------------------------------------------------------------------------
// Helpers

namespace {

bool numericValue(const QVariant &v, double *out) { return gridNumericValue(v, out); }

// Excel number format for a grid column format: fixed places carry over,
// optional places ("0.##") and "as stored" become General.
QString excelFormat(const QString &format)
{
    if (format.isEmpty() || format.contains(QLatin1Char('#')))
        return QString();
    return format;
}

const QColor kReadOnlyBackground(0xF2, 0xF4, 0xF7);
// Its text colour: fixed too, so the cells stay readable under a dark scheme.
const QColor kReadOnlyText(0x1D, 0x27, 0x33);

} // namespace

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
            static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*$"));
            e->setValidator(new QRegularExpressionValidator(number, e));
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
            e->setText(formatGridNumber(d, QString()));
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
        const QString t = formatGridNumber(d, c.sumFormat.isEmpty() ? c.format : c.sumFormat);
        return c.zeroAsEmpty && t == QLatin1String("0") ? QString() : t;
    }

    // Grid columns of a band, by logical index.
    QPair<int, int> bandRange(const GridBand &b) const
    {
        return {q->columnIndex(b.firstKey), q->columnIndex(b.lastKey)};
    }
};

void GridStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    // Window colours: the colour schemes set them for the strips by object
    // name ("gridFooter", "gridBands"), so the sums stay readable in each.
    painter.fillRect(rect(), pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, kind_ == Footer ? 0 : height() - 1, width(), kind_ == Footer ? 0 : height() - 1);
    const GridModel *m = p_->model;
    const QHeaderView *h = p_->view->horizontalHeader();
    if (kind_ == Footer) {
        QFont f = font();
        f.setBold(true);
        painter.setFont(f);
        int firstVisible = -1;
        for (int v = 0; v < h->count() && firstVisible < 0; ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                firstVisible = h->logicalIndex(v);
        bool anySum = false;
        for (const GridColumn &c : m->cols)
            anySum = anySum || c.sum;
        for (int c = 0; c < m->cols.size(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            if (c == firstVisible && anySum && !m->cols[c].sum) {
                painter.setPen(pal.color(QPalette::WindowText));
                painter.drawText(p_->sectionRect(c, height()).adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 QStringLiteral("合计"));
                continue;
            }
            const QString t = p_->footerTextOf(c);
            if (t.isEmpty())
                continue;
            const QRect r = p_->sectionRect(c, height()).adjusted(3, 0, -4, 0);
            painter.setPen(pal.color(QPalette::WindowText));
            painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, t);
        }
        return;
    }
    for (const GridBand &b : p_->bands) {
        const auto [first, last] = p_->bandRange(b);
        if (first < 0 || last < 0)
            continue;
        int left = INT_MAX;
        int right = INT_MIN;
        for (int c = std::min(first, last); c <= std::max(first, last); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QRect r = p_->sectionRect(c, height());
            left = std::min(left, r.left());
            right = std::max(right, r.right());
        }
        if (left > right)
            continue;
        const QRect r(left, 0, right - left + 1, height());
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(r, Qt::AlignCenter, b.caption);
    }
}

// GridModel members that need the grid's private part.

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= cols.size())
        return QVariant();
    const GridColumn &c = cols[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        if (c.kind == GridColumnKind::RowNumber)
            return index.row() + 1;
        return sourceValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (c.kind == GridColumnKind::Text)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (readOnlyStyle && !cellEditable(index.column()))
            return QBrush(kReadOnlyBackground);
        return QVariant();
    case Qt::ForegroundRole:
        if (readOnlyStyle && !cellEditable(index.column()))
            return QBrush(kReadOnlyText);
        return QVariant();
    case Qt::ToolTipRole: {
        // Long texts (notes) are cut by the column; show them whole.
        const QString t = displayText(index.row(), index.column());
        return t.size() > 20 ? QVariant(t) : QVariant();
    }
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !cellEditable(index.column()))
        return false;
    const GridColumn &c = cols[index.column()];
    QVariant v = value;
    if (c.kind == GridColumnKind::Number || c.kind == GridColumnKind::ChangePercent) {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            bool ok = true;
            if (s.isEmpty())
                v = QVariant();
            else
                v = QLocale::c().toDouble(s, &ok);
            if (!ok) {
                emit p_->q->editRefused(index.row(), c.key, value);
                return false;
            }
        }
    }
    // An editor closed without a change writes nothing.
    const QVariant old = sourceValue(index.row(), index.column());
    double a = 0, b = 0;
    const bool oldNum = numericValue(old, &a);
    const bool newNum = numericValue(v, &b);
    const bool same = c.kind == GridColumnKind::Text ? old.toString() == v.toString()
                                                      : (oldNum && newNum && a == b) ||
                                                            (!oldNum && !newNum && old.toString() == v.toString());
    if (same)
        return true;
    bool ok = false;
    if (p_->handler)
        ok = p_->handler(index.row(), c.key, v);
    else if (src && srcCol[index.column()] >= 0)
        ok = src->setData(src->index(index.row(), srcCol[index.column()]), v, Qt::EditRole);
    if (!ok) {
        emit p_->q->editRefused(index.row(), c.key, value);
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit p_->q->cellEdited(index.row(), c.key, v);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (cellEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= cols.size())
        return QVariant();
    if (role == Qt::DisplayRole) {
        QString t = cols[section].caption;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return t;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role == DataGrid::FieldNameRole)
        return cols[section].key;
    return QVariant();
}

// ---------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), d(new Private)
{
    d->q = this;
    d->model = new GridModel(d);
    d->model->setParent(this);
    d->view = new GridView(this);
    d->view->setObjectName(QStringLiteral("gridView"));
    d->view->setModel(d->model);
    d->view->setItemDelegate(new GridDelegate(d->model, d->view));
    d->view->verticalHeader()->hide();
    d->view->verticalHeader()->setDefaultSectionSize(d->view->fontMetrics().height() + 8);
    d->view->horizontalHeader()->setHighlightSections(false);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    d->view->setWordWrap(false);
    d->view->setAlternatingRowColors(false);

    d->bandBar = new GridStrip(d, GridStrip::Bands, this);
    d->bandBar->setObjectName(QStringLiteral("gridBands"));
    d->bandBar->hide();
    d->footer = new GridStrip(d, GridStrip::Footer, this);
    d->footer->setObjectName(QStringLiteral("gridFooter"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->bandBar);
    layout->addWidget(d->view, 1);
    layout->addWidget(d->footer);
    setFocusProxy(d->view);

    auto repaintStrips = [this] {
        d->footer->update();
        d->bandBar->update();
    };
    QHeaderView *h = d->view->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, repaintStrips);
    connect(h, &QHeaderView::sectionMoved, this, repaintStrips);
    connect(h, &QHeaderView::geometriesChanged, this, repaintStrips);
    connect(d->view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintStrips);

    connect(d->view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit rowDoubleClicked(i.row());
    });
    connect(d->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(d->model, &QAbstractItemModel::dataChanged, this, [this] { d->computeFooter(); });
    connect(d->model, &QAbstractItemModel::modelReset, this, [this] { d->computeFooter(); });
    connect(d->model, &QAbstractItemModel::rowsInserted, this, [this] { d->computeFooter(); });
    connect(d->model, &QAbstractItemModel::rowsRemoved, this, [this] { d->computeFooter(); });
}

DataGrid::~DataGrid()
{
    for (const auto &c : d->sourceConnections)
        disconnect(c);
    // The view, its header and the strips call back into d while they are
    // torn down (hiding emits geometry signals), so they go before d does.
    disconnect(d->view->horizontalHeader(), nullptr, this, nullptr);
    disconnect(d->view->horizontalScrollBar(), nullptr, this, nullptr);
    delete d->view;
    delete d->footer;
    delete d->bandBar;
    delete d;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    d->model->reset([&] { d->model->cols = columns; });
    QHeaderView *h = d->view->horizontalHeader();
    for (int c = 0; c < columns.size(); ++c) {
        h->resizeSection(c, columns[c].width);
        d->view->setColumnHidden(c, !columns[c].visible);
    }
    d->computeFooter();
    d->bandBar->update();
}

const QList<GridColumn> &DataGrid::columns() const { return d->model->cols; }

int DataGrid::columnIndex(const QString &keyOrCaption) const
{
    const auto &cols = d->model->cols;
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].key.compare(keyOrCaption, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].caption == keyOrCaption)
            return c;
    return -1;
}

void DataGrid::setColumnCaption(const QString &key, const QString &caption)
{
    const int c = columnIndex(key);
    if (c < 0)
        return;
    d->model->cols[c].caption = caption;
    emit d->model->headerDataChanged(Qt::Horizontal, c, c);
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    for (const auto &c : d->sourceConnections)
        disconnect(c);
    d->sourceConnections.clear();
    d->model->reset([&] { d->model->src = model; });
    if (model) {
        GridModel *g = d->model;
        auto &cs = d->sourceConnections;
        cs << connect(model, &QAbstractItemModel::modelAboutToBeReset, g, [g] { g->beginResetModel(); });
        cs << connect(model, &QAbstractItemModel::modelReset, g, [g] {
                  g->resolveColumns();
                  g->endResetModel();
              });
        cs << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, g, [g] { g->beginResetModel(); });
        cs << connect(model, &QAbstractItemModel::layoutChanged, g, [g] {
                  g->resolveColumns();
                  g->endResetModel();
              });
        cs << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, g,
                      [g](const QModelIndex &p, int first, int last) {
                          if (!p.isValid())
                              g->beginInsertRows(QModelIndex(), first, last);
                      });
        cs << connect(model, &QAbstractItemModel::rowsInserted, g, [g](const QModelIndex &p) {
                  if (!p.isValid())
                      g->endInsertRows();
              });
        cs << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, g,
                      [g](const QModelIndex &p, int first, int last) {
                          if (!p.isValid())
                              g->beginRemoveRows(QModelIndex(), first, last);
                      });
        cs << connect(model, &QAbstractItemModel::rowsRemoved, g, [g](const QModelIndex &p) {
                  if (!p.isValid())
                      g->endRemoveRows();
              });
        cs << connect(model, &QAbstractItemModel::dataChanged, g,
                      [g](const QModelIndex &tl, const QModelIndex &br) {
                          if (g->columnCount() > 0 && tl.isValid() && br.isValid())
                              emit g->dataChanged(g->index(tl.row(), 0), g->index(br.row(), g->columnCount() - 1));
                      });
        auto structural = [g] { g->reset([] {}); };
        cs << connect(model, &QAbstractItemModel::headerDataChanged, g, structural);
        cs << connect(model, &QAbstractItemModel::columnsInserted, g, structural);
        cs << connect(model, &QAbstractItemModel::columnsRemoved, g, structural);
        cs << connect(model, &QObject::destroyed, this, [this] { setModel(nullptr); });
    }
    d->computeFooter();
}

QAbstractItemModel *DataGrid::model() const { return d->model->src; }
QTableView *DataGrid::view() const { return d->view; }
QAbstractItemModel *DataGrid::gridModel() const { return d->model; }

int DataGrid::rowCount() const { return d->model->rowCount(); }

void DataGrid::fetchAll()
{
    while (d->model->canFetchMore(QModelIndex()))
        d->model->fetchMore(QModelIndex());
}

int DataGrid::currentRow() const
{
    const QModelIndex i = d->view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        d->view->setCurrentIndex(QModelIndex());
        return;
    }
    int col = d->view->currentIndex().isValid() ? d->view->currentIndex().column() : 0;
    // Keep the current column when it is visible; otherwise the first visible one.
    if (d->view->isColumnHidden(col)) {
        const QHeaderView *h = d->view->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v))) {
                col = h->logicalIndex(v);
                break;
            }
    }
    const QModelIndex i = d->model->index(row, col);
    d->view->setCurrentIndex(i);
    d->view->scrollTo(i);
}

void DataGrid::selectLastRow()
{
    fetchAll();
    setCurrentRow(rowCount() - 1);
}

QVariant DataGrid::value(int row, const QString &key) const
{
    return d->model->sourceValue(row, columnIndex(key));
}

QString DataGrid::text(int row, const QString &key) const { return cellText(row, columnIndex(key)); }

QString DataGrid::cellText(int row, int gridColumn) const { return d->model->displayText(row, gridColumn); }

void DataGrid::setColumnVisible(const QString &keyOrCaption, bool visible)
{
    const int c = columnIndex(keyOrCaption);
    if (c < 0)
        return;
    d->model->cols[c].visible = visible;
    d->view->setColumnHidden(c, !visible);
    if (visible && d->view->horizontalHeader()->sectionSize(c) == 0)
        d->view->horizontalHeader()->resizeSection(c, d->model->cols[c].width);
    d->footer->update();
    d->bandBar->update();
}

bool DataGrid::isColumnVisible(const QString &keyOrCaption) const
{
    const int c = columnIndex(keyOrCaption);
    return c >= 0 && !d->view->isColumnHidden(c);
}

QStringList DataGrid::visibleKeys() const
{
    QStringList keys;
    const QHeaderView *h = d->view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            keys << d->model->cols[c].key;
    }
    return keys;
}

void DataGrid::setColumnEditable(const QString &key, bool editable)
{
    const int c = columnIndex(key);
    if (c < 0)
        return;
    d->model->cols[c].editable = editable;
    emit d->model->dataChanged(d->model->index(0, c), d->model->index(std::max(0, rowCount() - 1), c));
    d->view->viewport()->update();
}

bool DataGrid::isColumnEditable(const QString &key) const
{
    return d->model->cellEditable(columnIndex(key));
}

void DataGrid::setReadOnly(bool readOnly)
{
    if (readOnly)
        d->view->commitEdit();
    d->model->readOnly = readOnly;
    d->view->viewport()->update();
}

bool DataGrid::isReadOnly() const { return d->model->readOnly; }

void DataGrid::setBands(const QList<GridBand> &bands)
{
    d->bands = bands;
    d->bandBar->setVisible(!bands.isEmpty());
    d->bandBar->update();
}

void DataGrid::setFooterVisible(bool visible) { d->footer->setVisible(visible); }

void DataGrid::setFooterValues(const QVariantMap &values)
{
    d->externalFooter = true;
    d->footerValues.clear();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int c = columnIndex(it.key());
        d->footerValues.insert(c >= 0 ? d->model->cols[c].key : it.key(), it.value());
    }
    d->footer->update();
}

void DataGrid::clearFooterValues()
{
    d->externalFooter = false;
    d->computeFooter();
}

QString DataGrid::footerText(const QString &key) const
{
    const int c = columnIndex(key);
    return c < 0 ? QString() : d->footerTextOf(c);
}

QVariant DataGrid::footerValue(const QString &key) const
{
    const int c = columnIndex(key);
    return c < 0 ? QVariant() : d->footerValues.value(d->model->cols[c].key);
}

void DataGrid::refreshFooter() { d->computeFooter(); }

void DataGrid::setEditHandler(EditHandler handler) { d->handler = std::move(handler); }

void DataGrid::commitEdit() { d->view->commitEdit(); }

void DataGrid::setEnterMovesToNextEditable(bool on) { d->view->enterMoves = on; }

bool DataGrid::moveToNextEditable()
{
    const QHeaderView *h = d->view->horizontalHeader();
    const QModelIndex cur = d->view->currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    int visual = cur.isValid() ? h->visualIndex(cur.column()) + 1 : 0;
    const int rows = rowCount();
    for (; row < rows; ++row, visual = 0) {
        for (; visual < h->count(); ++visual) {
            const int c = h->logicalIndex(visual);
            if (h->isSectionHidden(c) || !d->model->cellEditable(c))
                continue;
            const QModelIndex i = d->model->index(row, c);
            d->view->setCurrentIndex(i);
            d->view->scrollTo(i);
            return true;
        }
    }
    return false;
}

office::XlsxTable DataGrid::exportTable()
{
    fetchAll();
    office::XlsxTable t;
    const QHeaderView *h = d->view->horizontalHeader();
    QList<int> cols; // logical grid columns in view order
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            cols << c;
    }
    const auto &defs = d->model->cols;
    for (int c : cols) {
        t.captions << d->model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const GridColumn &g = defs[c];
        if (g.kind == GridColumnKind::ChangePercent)
            t.numberFormats << QStringLiteral("+General\"%\";-General\"%\";\"\"");
        else if (g.kind == GridColumnKind::Number)
            t.numberFormats << excelFormat(g.format);
        else
            t.numberFormats << QString();
        t.footerFormats << excelFormat(g.sumFormat.isEmpty() ? g.format : g.sumFormat);
    }
    const int rows = rowCount();
    t.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList cells;
        cells.reserve(cols.size());
        for (int c : cols) {
            const GridColumn &g = defs[c];
            if (g.kind == GridColumnKind::RowNumber) {
                cells << r + 1;
                continue;
            }
            const QString shown = d->model->displayText(r, c);
            if (shown.isEmpty()) {
                cells << QVariant();
                continue;
            }
            const QVariant v = d->model->sourceValue(r, c);
            double num = 0;
            if ((g.kind != GridColumnKind::Text && numericValue(v, &num)) ||
                (g.kind == GridColumnKind::Text && isNumericVariant(v) && numericValue(v, &num)))
                cells << num;
            else
                cells << shown;
        }
        t.rows << cells;
    }
    bool anySum = false;
    for (int c : cols)
        anySum = anySum || defs[c].sum;
    if (anySum && !d->footer->isHidden()) {
        for (int i = 0; i < cols.size(); ++i) {
            const GridColumn &g = defs[cols[i]];
            double num = 0;
            if (g.sum && !d->footerTextOf(cols[i]).isEmpty() && numericValue(d->footerValues.value(g.key), &num))
                t.footer << num;
            else if (i == 0 && !g.sum)
                t.footer << QStringLiteral("合计");
            else
                t.footer << QVariant();
        }
    }
    for (const GridBand &b : d->bands) {
        const auto [first, last] = d->bandRange(b);
        if (first < 0 || last < 0)
            continue;
        int lo = INT_MAX;
        int hi = INT_MIN;
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i] >= std::min(first, last) && cols[i] <= std::max(first, last)) {
                lo = std::min(lo, i);
                hi = std::max(hi, i);
            }
        if (lo <= hi)
            t.bands << office::XlsxBand{b.caption, lo, hi};
    }
    return t;
}

bool DataGrid::exportToXlsx(const QString &file, QString *error)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = office::writeXlsx(file, exportTable(), error);
    QApplication::restoreOverrideCursor();
    return ok;
}

bool DataGrid::exportWithDialog(const QString &suggestedName)
{
    if (rowCount() == 0 && !d->model->canFetchMore(QModelIndex())) {
        Prompter::current().inform(QStringLiteral("表格中无数据，无法导出!"));
        return false;
    }
    QString file = FileDialogs::current().saveFileName(QStringLiteral("导出Excel"), QStringLiteral("Excel文件|*.xlsx"),
                                                       QStringLiteral("xlsx"), suggestedName);
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".xlsx");
    QString error;
    if (!exportToXlsx(file, &error)) {
        Prompter::current().inform(error);
        return false;
    }
    FileDialogs::current().openWithAssociatedProgram(file);
    return true;
}

} // namespace qorvel
