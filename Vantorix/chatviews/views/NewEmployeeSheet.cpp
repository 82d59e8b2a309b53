#include "chatviews/views/NewEmployeeSheet.h"

#include "foundation/OutsideText.h"

#include "chatviews/views/ChatLabel.h"

#include "chatviews/views/EmployeeAvatarView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kExampleName = QStringLiteral("Maya");

QString accentOf(const QString &hex)
{
    const QColor colour = QColor::fromString(hex);
    return colour.isValid() ? colour.name() : QColor::fromRgbF(0.14f, 0.45f, 0.95f).name();
}

// The sample employee an avatar cell shows: the seed's picture on the form's accent.
AIEmployee seedSample(const newemployee::Option &option, const QString &accentHex)
{
    newemployee::FormState sample;
    sample.name = option.label;
    sample.selectedSeed = option.value;
    sample.selectedAccentHex = accentHex;
    AIEmployee employee = newemployee::previewEmployee(sample);
    employee.id = QStringLiteral("preview-") + option.value;
    employee.role.clear();
    return employee;
}

} // namespace

NewEmployeeSheet::NewEmployeeSheet(QList<AIEmployee> existing, AvatarImageCache &avatars, QString avatarBase,
                                   QWidget *parent)
    : QDialog(parent), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("newEmployeeSheet"));
    setWindowTitle(QStringLiteral("New AI Employee"));
    setModal(true);
    setFixedSize(520, 640);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(chatviews::label(QStringLiteral("New AI Employee"), 11.5, QFont::DemiBold, this));
    titles->addWidget(chatviews::label(QStringLiteral("Add a teammate to your roster"), 8.5, QFont::Normal, this));
    header->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Cancel"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &NewEmployeeSheet::reject);
    header->addWidget(close);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column is as wide as the form: it scrolls up and down only.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(18);

    // The preview card.
    auto *card = new QHBoxLayout;
    card->setSpacing(14);
    m_preview = new EmployeeAvatarView(newemployee::previewEmployee(m_state), 56, false, avatars, avatarBase, body);
    card->addWidget(m_preview);
    auto *previewTexts = new QVBoxLayout;
    m_previewName = chatviews::label(QString(), 13, QFont::Bold, body);
    m_previewRole = chatviews::label(QString(), 9, QFont::Normal, body);
    m_previewRefers = chatviews::label(QString(), 8, QFont::Medium, body);
    previewTexts->addWidget(m_previewName);
    previewTexts->addWidget(m_previewRole);
    previewTexts->addWidget(m_previewRefers);
    card->addLayout(previewTexts, 1);
    column->addLayout(card);

    auto section = [body, column](const QString &caption, QWidget *field) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(chatviews::label(caption, 7.5, QFont::Bold, body));
        box->addWidget(field);
        column->addLayout(box);
    };
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("employeeName"));
    m_name->setPlaceholderText(QStringLiteral("e.g. ") + kExampleName);
    section(QStringLiteral("NAME"), m_name);
    m_role = new QLineEdit(body);
    m_role->setObjectName(QStringLiteral("employeeRole"));
    m_role->setPlaceholderText(QStringLiteral("e.g. Sales Specialist"));
    section(QStringLiteral("ROLE"), m_role);
    m_prompt = new QPlainTextEdit(body);
    m_prompt->setMinimumHeight(110);
    m_prompt->setPlaceholderText(
        QStringLiteral("How should this employee behave? e.g. \"You are %1, a friendly support "
                       "specialist who answers concisely.\"")
            .arg(kExampleName));
    section(QStringLiteral("SYSTEM PROMPT"), m_prompt);
    m_refersTo = new QComboBox(body);
    // Long names and roles never widen the form.
    m_refersTo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_refersTo->setMinimumContentsLength(12);
    m_refersTo->addItem(QStringLiteral("No one (independent)"), QString());
    if (!m_existing.isEmpty())
        m_refersTo->insertSeparator(1);
    for (const AIEmployee &e : m_existing)
        m_refersTo->addItem(e.name + QStringLiteral(" — ") + e.role, e.id);
    section(QStringLiteral("REFERS TO"), m_refersTo);

    auto *swatches = new QWidget(body);
    auto *swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(10);
    for (const newemployee::Option &o : newemployee::accentOptions()) {
        auto *swatch = new QPushButton(swatches);
        swatch->setFixedSize(34, 34);
        swatch->setToolTip(outsidetext::toolTip(o.label));
        swatch->setProperty("hex", o.value);
        swatch->setAutoDefault(false);
        const QString hex = o.value;
        connect(swatch, &QPushButton::clicked, this, [this, hex] { chooseAccent(hex); });
        swatchRow->addWidget(swatch);
        m_swatches.append(swatch);
    }
    swatchRow->addStretch(1);
    section(QStringLiteral("ACCENT COLOR"), swatches);

    auto *seeds = new QWidget(body);
    auto *grid = new QGridLayout(seeds);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    int cell = 0;
    for (const newemployee::Option &o : newemployee::avatarSeedOptions()) {
        // A cell: the seed's avatar (48) inside the ring of the selected one (56).
        auto *button = new QPushButton(seeds);
        button->setFixedSize(56, 56);
        button->setToolTip(outsidetext::toolTip(o.label));
        button->setAccessibleName(o.label);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setProperty("seed", o.value);
        auto *avatar = new EmployeeAvatarView(seedSample(o, m_state.selectedAccentHex), 48, false, avatars, avatarBase,
                                              button);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setGeometry(4, 4, 48, 48);
        const QString seed = o.value;
        connect(button, &QPushButton::clicked, this, [this, seed] { chooseSeed(seed); });
        grid->addWidget(button, cell / 6, cell % 6, Qt::AlignCenter);
        m_seeds.append(button);
        m_seedAvatars.append(avatar);
        ++cell;
    }
    for (int column = 0; column < 6; ++column)
        grid->setColumnStretch(column, 1);
    section(QStringLiteral("AVATAR"), seeds);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_create = new QPushButton(QStringLiteral("Create Employee"), this);
    m_create->setObjectName(QStringLiteral("createEmployee"));
    m_create->setDefault(true);
    footer->addWidget(m_cancel);
    footer->addWidget(m_create);
    outer->addLayout(footer);
    connect(m_cancel, &QPushButton::clicked, this, &NewEmployeeSheet::reject);
    connect(m_create, &QPushButton::clicked, this, &NewEmployeeSheet::create);

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_state.name = t;
        refresh();
    });
    connect(m_role, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_state.role = t;
        refresh();
    });
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] { m_state.systemPrompt = m_prompt->toPlainText(); });
    connect(m_refersTo, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString id = m_refersTo->itemData(index).toString();
        m_state.refersToId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        refresh();
    });
    refresh();
    m_name->setFocus(Qt::OtherFocusReason);
}

void NewEmployeeSheet::chooseAccent(const QString &hex)
{
    m_state.selectedAccentHex = hex;
    refresh();
}

void NewEmployeeSheet::chooseSeed(const QString &seed)
{
    m_state.selectedSeed = seed;
    refresh();
}

void NewEmployeeSheet::create()
{
    if (m_dismissed)
        return;
    if (const std::optional<AIEmployee> employee = newemployee::createEmployee(m_state))
        Q_EMIT created(*employee);
}

void NewEmployeeSheet::reject()
{
    if (!m_dismissed)
        Q_EMIT cancelled();
}

void NewEmployeeSheet::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    // The dialog's own ending: hides it even from inside its close event.
    QDialog::done(QDialog::Rejected);
}

void NewEmployeeSheet::accept()
{
    create();
}

void NewEmployeeSheet::refresh()
{
    const AIEmployee preview = newemployee::previewEmployee(m_state);
    m_preview->setEmployee(preview);
    m_previewName->setText(preview.name);
    m_previewRole->setText(preview.role);
    const std::optional<AIEmployee> referred = newemployee::referredEmployee(m_existing, m_state.refersToId);
    m_previewRefers->setVisible(referred.has_value());
    m_previewRefers->setText(referred ? QStringLiteral("↪ Refers to ") + referred->name : QString());
    const QString accent = accentOf(m_state.selectedAccentHex);
    m_previewRefers->setStyleSheet(QStringLiteral("color: %1;").arg(accent));
    for (QPushButton *swatch : m_swatches) {
        const QString hex = swatch->property("hex").toString();
        const bool selected = hex.compare(m_state.selectedAccentHex, Qt::CaseInsensitive) == 0;
        swatch->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border-radius: 14px; border: 2px solid %2; }")
                .arg(accentOf(hex), selected ? QStringLiteral("palette(text)") : QStringLiteral("transparent")));
    }
    for (qsizetype i = 0; i < m_seeds.size(); ++i) {
        QPushButton *cell = m_seeds[i];
        const bool selected = cell->property("seed").toString() == m_state.selectedSeed;
        cell->setChecked(selected);
        cell->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border-radius: 28px; "
                                           "border: 2.5px solid %1; }")
                                .arg(selected ? accent : QStringLiteral("transparent")));
        m_seedAvatars[i]->setEmployee(seedSample(newemployee::avatarSeedOptions()[i], m_state.selectedAccentHex));
    }
    const bool can = newemployee::canCreate(m_state);
    m_create->setEnabled(can);
    m_create->setStyleSheet(can ? QStringLiteral("QPushButton { background: %1; color: white; }").arg(accent)
                                : QString());
}

#include "moc_NewEmployeeSheet.cpp"
