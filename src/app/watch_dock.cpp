/*
 * Shows a list of global symbols with their addresses and current values, read from the target
 * backend. Changes to the list go through SetNames, which drops names the program lacks, tells the
 * backend and rebuilds the rows. Rebuild fills in names and addresses and then calls Refresh,
 * which reads the values and can be called alone whenever memory may have changed. A value that
 * cannot be read is shown as a question mark.
 */
#include "watch_dock.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "vimo/support/strings.h"
#include "vimo/target/memory_access.h"
#include "vimo/target/memory_space.h"

namespace vimo::app {
namespace {

namespace text {
constexpr int kTitle = 69100;    // "Watch"
constexpr int kSymbol = 69101;   // "Symbol"
constexpr int kAddress = 69102;  // "Address"
constexpr int kValue = 69103;    // "Value"
constexpr int kAdd = 69104;      // "Add"
constexpr int kRemove = 69105;   // "Remove"
constexpr int kHint = 69106;     // placeholder of the name field
}  // namespace text

QString Text(int id) {
    return QString::fromStdString(support::LoadText(id));
}

// Little-endian bytes as unsigned hexadecimal and as a signed decimal of their width.
QString ValueText(const std::vector<std::uint8_t>& bytes) {
    // Only one to eight bytes fit the 64-bit number below; a larger object is shown by its size
    // alone, such as "12 bytes".
    if (bytes.empty() || bytes.size() > 8) {
        return QString("%1 bytes").arg(bytes.size());
    }
    std::uint64_t raw = 0;
    // Starts at the last byte, the most significant one: the bytes FE FF give first 0xFF and then
    // 0xFFFE.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        raw = (raw << 8) | bytes[i];
    }
    const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
    std::int64_t value = static_cast<std::int64_t>(raw);
    // Extends the sign when the top bit of the value's own width is set: 0xFFFE in 16 bits becomes
    // -2. Eight bytes need no extension, and the test for 64 also avoids a shift by the full
    // width, which is undefined.
    if (bits < 64 && (raw >> (bits - 1)) != 0) {
        value = static_cast<std::int64_t>(raw | (~std::uint64_t{0} << bits));
    }
    // The hexadecimal part has two digits for each byte, so the bytes FE FF read "-2 (0xFFFE)".
    // toUpper also changes the prefix, which the last step restores.
    return QString("%1 (0x%2)")
        .arg(value)
        .arg(raw, static_cast<int>(bytes.size() * 2), 16, QChar('0'))
        .toUpper()
        .replace("0X", "0x");
}

}  // namespace

// Only a reference to the backend is kept, so it must outlive the dock. The widgets belong to
// their Qt parents.
WatchDock::WatchDock(TargetBackend& backend, QWidget* parent)
    : QDockWidget(Text(text::kTitle), parent), backend_(backend) {
    // QMainWindow finds a dock by its object name when it saves and restores the layout, so
    // changing the name loses the dock's place in layouts already saved.
    setObjectName("watchDock");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    list_ = new QTreeWidget(body);
    list_->setHeaderLabels({Text(text::kSymbol), Text(text::kAddress), Text(text::kValue)});
    list_->setRootIsDecorated(false);
    // Address and value keep their whole width and the symbol takes what is left (its name
    // elided, and whole in its tool tip), so that the value is read in the dock's default width.
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(list_);
    // The name field has a row of its own, so that its hint can be read in a narrow dock.
    nameEdit_ = new QLineEdit(body);
    nameEdit_->setPlaceholderText(Text(text::kHint));
    layout->addWidget(nameEdit_);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(Text(text::kAdd), body);
    auto* remove = new QPushButton(Text(text::kRemove), body);
    row->addStretch();
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    setWidget(body);

    // The field is cleared only when Add succeeds, so a refused name stays there to be corrected.
    auto addTyped = [this] {
        if (Add(nameEdit_->text().trimmed().toStdString())) {
            nameEdit_->clear();
        }
    };
    connect(add, &QPushButton::clicked, this, addTyped);
    connect(nameEdit_, &QLineEdit::returnPressed, this, addTyped);
    connect(remove, &QPushButton::clicked, this, [this] {
        const QTreeWidgetItem* item = list_->currentItem();
        if (item == nullptr) {
            return;
        }
        std::vector<std::string> kept;
        for (const std::string& n : names_) {
            if (QString::fromStdString(n) != item->text(0)) {
                kept.push_back(n);
            }
        }
        // SetNames clears the list and with it deletes item, so item must not be used after this
        // call.
        SetNames(kept);
    });
}

// Returns the names that were kept, in the given order, so a caller can tell from the count
// whether any was refused. The backend receives the filtered list, never a name that Find
// rejected.
std::vector<std::string> WatchDock::SetNames(const std::vector<std::string>& names) {
    std::vector<std::string> known;
    for (const std::string& name : names) {
        host::SymbolInfo symbol;
        if (Find(name, symbol)) {
            known.push_back(name);
        }
    }
    backend_.SetWatchedNames(known);
    names_ = known;
    Rebuild();
    return names_;
}

// The conditions run from left to right and each protects the next, so symbols is used only after
// it was obtained. A symbol of size 0 counts as not found, as there would be nothing to read.
bool WatchDock::Find(const std::string& name, host::SymbolInfo& symbol) const {
    std::shared_ptr<host::ISymbolServices> symbols;
    const auto debugger = backend_.DebuggerServices();
    return !name.empty() && debugger != nullptr &&
           support::Succeeded(debugger->GetSymbolServices(symbols)) && symbols != nullptr &&
           support::Succeeded(symbols->FindSymbol(name, host::kGlobalScope, symbol)) &&
           symbol.size != 0;
}

// Reads as many bytes as the symbol is long; a space other than program memory is read as data
// memory. An empty result means failure.
std::vector<std::uint8_t> WatchDock::Read(const host::SymbolInfo& symbol) const {
    const auto debugger = backend_.DebuggerServices();
    const auto project = backend_.ProjectServices();
    target::MemorySpaceInfo memory;
    std::vector<std::uint8_t> bytes(symbol.size);
    // The space's memory objects serve the host address (translated where the device maps it).
    const bool read = target::OpenMemorySpace(memory, debugger.get(), project.get(),
                                              symbol.memorySpace == host::kProgramMemorySpace
                                                  ? host::kProgramMemorySpace
                                                  : host::kDataMemorySpace)
                          .ok() &&
                      target::ReadMemory(memory, symbol.address, bytes);
    // Runs whether or not the opening or the read succeeded, so no path skips the close.
    target::CloseMemorySpace(memory);
    return read ? bytes : std::vector<std::uint8_t>{};
}

std::vector<std::string> WatchDock::Names() const {
    return names_;
}

// A name already listed counts as success and leaves the list alone. Otherwise the result is true
// only if SetNames kept the whole list: with two names watched, an unknown third gives 2 against 3
// and so false.
bool WatchDock::Add(const std::string& name) {
    for (const std::string& n : names_) {
        if (n == name) {
            return true;
        }
    }
    std::vector<std::string> names = names_;
    names.push_back(name);
    return SetNames(names).size() == names.size();
}

void WatchDock::Rebuild() {
    list_->clear();
    for (const std::string& name : names_) {
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(name)});
        item->setToolTip(0, item->text(0));
        host::SymbolInfo symbol;
        if (Find(name, symbol)) {
            // Pads the address to at least four digits: 0x1A is shown as 0x001A.
            item->setText(1, QString("0x%1")
                                 .arg(symbol.address, 4, 16, QChar('0'))
                                 .toUpper()
                                 .replace("0X", "0x"));
        }
    }
    Refresh();
}

void WatchDock::Refresh() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        host::SymbolInfo symbol;
        // Each symbol is looked up again on every refresh instead of being stored with its row. A
        // failed lookup and a failed read both give no bytes.
        const std::vector<std::uint8_t> bytes =
            Find(item->text(0).toStdString(), symbol) ? Read(symbol) : std::vector<std::uint8_t>{};
        item->setText(2, bytes.empty() ? QString("?") : ValueText(bytes));
    }
}

// Returns the text on display without reading the target, so it is as old as the last Refresh. An
// unlisted name gives an empty string, unlike the question mark of an unreadable one.
QString WatchDock::ValueOf(const std::string& name) const {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->text(0).toStdString() == name) {
            return list_->topLevelItem(i)->text(2);
        }
    }
    return {};
}

}  // namespace vimo::app
