#include "office/DocxSheets.h"

#include "app/Seams.h"
#include "app/SeamsErrors.h"
#include "office/PackageXml.h"
#include "office/ZipArchive.h"

#include <pugixml.hpp>

#include <map>
#include <vector>

namespace qorvel::office {

namespace {

// A picture stands in the text as one private-use character until its run is split.
constexpr char16_t kPictureBase = 0xE000;
constexpr int kMaxPictures = 6000;

const char *kImageRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

bool parseXml(const QByteArray &bytes, pugi::xml_document *doc)
{
    return parsePartXml(bytes, doc, pugi::parse_default | pugi::parse_ws_pcdata);
}

bool named(pugi::xml_node n, const char *name) { return std::string(n.name()) == name; }

void setText(pugi::xml_node t, const QString &text)
{
    t.text().set(text.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// The w:t nodes of a paragraph in document order, leaving out those of
// paragraphs nested in it (text boxes).
void collectTexts(pugi::xml_node node, std::vector<pugi::xml_node> &texts)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (named(c, "w:p"))
            continue;
        if (named(c, "w:t"))
            texts.push_back(c);
        else
            collectTexts(c, texts);
    }
}

void collectParagraphs(pugi::xml_node node, std::vector<pugi::xml_node> &paragraphs)
{
    if (named(node, "w:p"))
        paragraphs.push_back(node);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        collectParagraphs(c, paragraphs);
}

void removeAll(pugi::xml_node node, const std::vector<const char *> &names)
{
    for (pugi::xml_node c = node.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        bool drop = false;
        for (const char *n : names)
            drop = drop || named(c, n);
        if (drop)
            node.remove_child(c);
        else
            removeAll(c, names);
        c = next;
    }
}

void removeAttributes(pugi::xml_node node, const std::vector<const char *> &names)
{
    for (const char *n : names)
        node.remove_attribute(n);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        removeAttributes(c, names);
}

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    int placeholder = 0;
    int occurrence = 0; // k-th of its placeholder in the sheet, from 0
};

// The placeholders of one paragraph, left to right; occurrences counted on.
std::vector<Match> findMatches(const QString &text, const QStringList &placeholders, std::vector<int> &seen)
{
    std::vector<Match> found;
    qsizetype pos = 0;
    while (pos < text.size()) {
        int best = -1;
        qsizetype at = -1;
        for (int i = 0; i < placeholders.size(); ++i) {
            const qsizetype p = text.indexOf(placeholders[i], pos);
            if (p >= 0 && (at < 0 || p < at)) {
                at = p;
                best = i;
            }
        }
        if (best < 0)
            break;
        found.push_back(Match{at, placeholders[best].size(), best, seen[best]++});
        pos = at + placeholders[best].size();
    }
    return found;
}

// Every paragraph of the nodes, in document order.
std::vector<pugi::xml_node> paragraphsOf(const std::vector<pugi::xml_node> &nodes)
{
    std::vector<pugi::xml_node> paragraphs;
    for (pugi::xml_node n : nodes)
        collectParagraphs(n, paragraphs);
    return paragraphs;
}

// Counts the occurrences of every placeholder in the nodes.
std::vector<int> countPlaceholders(const std::vector<pugi::xml_node> &nodes, const QStringList &placeholders)
{
    std::vector<int> seen(placeholders.size(), 0);
    for (pugi::xml_node p : paragraphsOf(nodes)) {
        std::vector<pugi::xml_node> texts;
        collectTexts(p, texts);
        QString joined;
        for (pugi::xml_node t : texts)
            joined += QString::fromUtf8(t.text().get());
        findMatches(joined, placeholders, seen);
    }
    return seen;
}

// Pictures of one output: one media part per distinct picture.
struct Pictures {
    QList<QByteArray> png;
    QList<qint64> size;
    QHash<QByteArray, int> index;
    int add(const DocxValue &v)
    {
        if (const auto it = index.constFind(v.png); it != index.constEnd())
            return *it;
        png << v.png;
        size << v.sizeEmu;
        index.insert(v.png, int(png.size() - 1));
        return int(png.size() - 1);
    }
    static QString relId(int i) { return QStringLiteral("rIdQorvelPic%1").arg(i + 1); }
    static QString mediaName(int i) { return QStringLiteral("media/qorvel-pic%1.png").arg(i + 1); }
};

// Replaces the placeholders of the nodes with the records' values: the k-th
// occurrence takes records[k] (missing: empty).
void fillNodes(const std::vector<pugi::xml_node> &nodes, const QStringList &placeholders,
               const QList<const DocxRecord *> &labels, Pictures &pictures)
{
    std::vector<int> seen(placeholders.size(), 0);
    for (pugi::xml_node p : paragraphsOf(nodes)) {
        std::vector<pugi::xml_node> texts;
        collectTexts(p, texts);
        QStringList parts;
        std::vector<qsizetype> offsets, sizes; // of the runs' original texts
        QString joined;
        for (pugi::xml_node t : texts) {
            offsets.push_back(joined.size());
            parts << QString::fromUtf8(t.text().get());
            sizes.push_back(parts.back().size());
            joined += parts.back();
        }
        const std::vector<Match> matches = findMatches(joined, placeholders, seen);
        if (matches.empty())
            continue;
        // Right to left, so that the offsets of the earlier matches hold.
        for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
            QString value;
            const DocxRecord *record = labels.value(m->occurrence, nullptr);
            if (record) {
                const DocxValue v = record->value(placeholders[m->placeholder]);
                if (!v.png.isEmpty() && pictures.png.size() < kMaxPictures)
                    value = QChar(char16_t(kPictureBase + pictures.add(v)));
                else
                    value = v.text;
            }
            const qsizetype end = m->start + m->length;
            size_t i = 0, j = 0;
            for (size_t k = 0; k < texts.size(); ++k) {
                if (offsets[k] <= m->start && m->start < offsets[k] + sizes[k])
                    i = k;
                if (offsets[k] < end && end <= offsets[k] + sizes[k])
                    j = k;
            }
            if (i == j) {
                parts[i] = parts[i].left(m->start - offsets[i]) + value + parts[i].mid(end - offsets[i]);
            } else {
                parts[i] = parts[i].left(m->start - offsets[i]) + value;
                for (size_t k = i + 1; k < j; ++k)
                    parts[k].clear();
                parts[j] = parts[j].mid(end - offsets[j]);
            }
        }
        for (size_t k = 0; k < texts.size(); ++k)
            setText(texts[k], parts[k]);
    }
}

QString drawingXml(int picture, qint64 size)
{
    return QStringLiteral(
               "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
               "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
               "<wp:extent cx=\"%2\" cy=\"%2\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
               "<wp:docPr id=\"1\" name=\"图片 %1\"/>"
               "<wp:cNvGraphicFramePr><a:graphicFrameLocks "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
               "</wp:cNvGraphicFramePr>"
               "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
               "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"qorvel-pic%1.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
               "<pic:blipFill><a:blip r:embed=\"%3\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
               "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
               "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%2\" cy=\"%2\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
               "</a:graphicData></a:graphic></wp:inline></w:drawing>")
        .arg(picture + 1)
        .arg(size)
        .arg(Pictures::relId(picture));
}

// Splits the runs whose text holds picture characters: text before, a run
// with the picture, a run with the rest (and the run's remaining content).
void placePictures(pugi::xml_node root, const Pictures &pictures)
{
    std::vector<pugi::xml_node> texts;
    std::vector<pugi::xml_node> paragraphs;
    collectParagraphs(root, paragraphs);
    for (pugi::xml_node p : paragraphs)
        collectTexts(p, texts);
    while (!texts.empty()) {
        pugi::xml_node t = texts.back();
        texts.pop_back();
        const QString text = QString::fromUtf8(t.text().get());
        qsizetype at = -1;
        for (qsizetype i = 0; i < text.size() && at < 0; ++i)
            if (text[i].unicode() >= kPictureBase && text[i].unicode() < kPictureBase + pictures.png.size())
                at = i;
        if (at < 0)
            continue;
        const int picture = text[at].unicode() - kPictureBase;
        pugi::xml_node run = t.parent();
        if (!named(run, "w:r")) {
            setText(t, text.left(at) + text.mid(at + 1));
            texts.push_back(t);
            continue;
        }
        setText(t, text.left(at));
        pugi::xml_node pictureRun = run.parent().insert_child_after("w:r", run);
        if (pugi::xml_node rPr = run.child("w:rPr"))
            pictureRun.append_copy(rPr);
        const QByteArray xml = drawingXml(picture, pictures.size[picture]).toUtf8();
        pictureRun.append_buffer(xml.constData(), size_t(xml.size()));
        pugi::xml_node rest = run.parent().insert_child_after("w:r", pictureRun);
        if (pugi::xml_node rPr = run.child("w:rPr"))
            rest.append_copy(rPr);
        pugi::xml_node restText = rest.append_child("w:t");
        setText(restText, text.mid(at + 1));
        for (pugi::xml_node n = t.next_sibling(); n;) {
            pugi::xml_node next = n.next_sibling();
            rest.append_move(n);
            n = next;
        }
        texts.push_back(restText);
    }
}

void addPictureParts(ZipPackage &pkg, const Pictures &pictures)
{
    if (pictures.png.isEmpty())
        return;
    const QString relsName = QStringLiteral("word/_rels/document.xml.rels");
    pugi::xml_document rels;
    if (!pkg.contains(relsName) || !parseXml(pkg.entry(relsName), &rels) || !rels.child("Relationships")) {
        rels.reset();
        rels.append_child("Relationships").append_attribute("xmlns") =
            "http://schemas.openxmlformats.org/package/2006/relationships";
    }
    pugi::xml_node root = rels.child("Relationships");
    for (int i = 0; i < pictures.png.size(); ++i) {
        pugi::xml_node r = root.append_child("Relationship");
        r.append_attribute("Id") = Pictures::relId(i).toUtf8().constData();
        r.append_attribute("Type") = kImageRelType;
        r.append_attribute("Target") = Pictures::mediaName(i).toUtf8().constData();
        pkg.setEntry(QStringLiteral("word/") + Pictures::mediaName(i), pictures.png[i]);
    }
    pkg.setEntry(relsName, partXmlBytes(rels));
    pugi::xml_document types;
    if (parseXml(pkg.entry(QStringLiteral("[Content_Types].xml")), &types)) {
        pugi::xml_node t = types.child("Types");
        bool png = false;
        for (pugi::xml_node d = t.child("Default"); d; d = d.next_sibling("Default"))
            png = png || QString::fromUtf8(d.attribute("Extension").value()).compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
        if (!png) {
            pugi::xml_node d = t.prepend_child("Default");
            d.append_attribute("Extension") = "png";
            d.append_attribute("ContentType") = "image/png";
        }
        pkg.setEntry(QStringLiteral("[Content_Types].xml"), partXmlBytes(types));
    }
}

// The first node of every sheet after the first starts a new page.
void startPage(pugi::xml_node first)
{
    if (named(first, "w:p")) {
        pugi::xml_node pPr = first.child("w:pPr");
        if (!pPr)
            pPr = first.prepend_child("w:pPr");
        if (pPr.child("w:pageBreakBefore"))
            return;
        pugi::xml_node after;
        for (const char *n : {"w:pStyle", "w:keepNext", "w:keepLines"})
            if (pugi::xml_node c = pPr.child(n))
                after = c;
        if (after)
            pPr.insert_child_after("w:pageBreakBefore", after);
        else
            pPr.prepend_child("w:pageBreakBefore");
        return;
    }
    // A table first: an empty paragraph one point high opens the page.
    static const char *kBreak = "<w:p><w:pPr><w:pageBreakBefore/><w:spacing w:before=\"0\" w:after=\"0\" "
                                "w:line=\"20\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr></w:p>";
    pugi::xml_document frag;
    frag.load_string(kBreak);
    first.parent().insert_copy_before(frag.first_child(), first);
}

} // namespace

DocxSheetsResult fillDocxSheets(const QByteArray &templateBytes, const QStringList &placeholders,
                                const QList<DocxRecord> &records, const QString &outFile, QString *error,
                                Progress *progress)
{
    DocxSheetsResult result;
    ZipPackage pkg;
    if (!pkg.load(templateBytes, error))
        return result;
    pugi::xml_document doc;
    if (!parseXml(pkg.entry(QStringLiteral("word/document.xml")), &doc) || !doc.child("w:document").child("w:body")) {
        setError(error, QStringLiteral("标签模板不是有效的 Word 文档（.docx）。"));
        return result;
    }
    pugi::xml_node body = doc.child("w:document").child("w:body");
    // The sheet: the body without its final section properties. Bookmarks,
    // paragraph ids and the fallback pictures of older Word versions are
    // left out, since copies would repeat them.
    pugi::xml_document sheet;
    pugi::xml_node sheetRoot = sheet.append_child("sheet");
    pugi::xml_node sectPr = body.last_child();
    if (sectPr && !named(sectPr, "w:sectPr"))
        sectPr = pugi::xml_node();
    for (pugi::xml_node n = body.first_child(); n && n != sectPr;) {
        pugi::xml_node next = n.next_sibling();
        sheetRoot.append_copy(n);
        body.remove_child(n);
        n = next;
    }
    removeAll(sheetRoot, {"w:bookmarkStart", "w:bookmarkEnd", "mc:Fallback"});
    removeAttributes(sheetRoot, {"w14:paraId", "w14:textId"});

    std::vector<pugi::xml_node> sheetNodes;
    for (pugi::xml_node n = sheetRoot.first_child(); n; n = n.next_sibling())
        sheetNodes.push_back(n);
    const std::vector<int> counts = countPlaceholders(sheetNodes, placeholders);
    int perSheet = 0;
    for (int c : counts)
        perSheet = std::max(perSheet, c);
    if (perSheet == 0) {
        setError(error, QStringLiteral("标签模板中没有占位符（如“%1”），无法生成标签。")
                            .arg(placeholders.value(0)));
        return result;
    }
    const int sheets = std::max<int>(1, int((records.size() + perSheet - 1) / perSheet));
    if (progress)
        progress->setMaximum(int(records.size()));
    Pictures pictures;
    for (int s = 0; s < sheets; ++s) {
        std::vector<pugi::xml_node> copy;
        for (pugi::xml_node n : sheetNodes)
            copy.push_back(sectPr ? body.insert_copy_before(n, sectPr) : body.append_copy(n));
        if (s > 0 && !copy.empty())
            startPage(copy.front());
        QList<const DocxRecord *> labels;
        for (int k = 0; k < perSheet; ++k) {
            const int i = s * perSheet + k;
            labels << (i < records.size() ? &records[i] : nullptr);
        }
        fillNodes(copy, placeholders, labels, pictures);
        if (progress)
            progress->setValue(std::min<int>(int(records.size()), (s + 1) * perSheet));
    }
    if (!pictures.png.isEmpty()) {
        placePictures(body, pictures);
        addPictureParts(pkg, pictures);
    }
    // Drawing ids must be unique in a document; copies repeat them.
    int id = 0;
    for (pugi::xpath_node x : body.select_nodes(".//wp:docPr"))
        x.node().attribute("id").set_value(++id);
    pkg.setEntry(QStringLiteral("word/document.xml"), partXmlBytes(doc));
    if (!pkg.save(outFile, error))
        return result;
    result.ok = true;
    result.labelsPerSheet = perSheet;
    result.sheets = sheets;
    return result;
}

} // namespace qorvel::office
