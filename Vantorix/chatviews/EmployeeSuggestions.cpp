#include "chatviews/EmployeeSuggestions.h"

namespace employeechat {

namespace {

Suggestion entry(const char *symbol, const char *title, const char *prompt)
{
    return {QString::fromUtf8(symbol), QString::fromUtf8(title), QString::fromUtf8(prompt)};
}

} // namespace

const QList<Suggestion> &suggestionsForRole(const QString &role)
{
    static const QList<Suggestion> sales{
        entry("envelope.fill", "Cold email draft", "Draft a 3-line cold outreach email to a SaaS founder."),
        entry("chart.bar.fill", "Pipeline check", "Summarize what I should do this week to advance my pipeline."),
        entry("text.bubble.fill", "Objection handling", "How should I respond to 'we're already using a competitor'?"),
        entry("calendar", "Follow-up plan", "Build a 5-touch follow-up cadence over 2 weeks."),
    };
    static const QList<Suggestion> engineer{
        entry("hammer.fill", "Refactor", "Refactor this code for clarity"),
        entry("checkmark.shield.fill", "Review", "Review my last commit for bugs and edge cases"),
        entry("doc.plaintext.fill", "Explain", "Explain this snippet line-by-line"),
        entry("ladybug.fill", "Debug", "Help me debug an unexpected runtime error"),
    };
    static const QList<Suggestion> writer{
        entry("pencil", "Polish", "Polish this paragraph"),
        entry("text.alignleft", "Rewrite", "Rewrite this with a friendlier tone"),
        entry("doc.richtext", "Outline", "Outline a 600-word blog post"),
        entry("quote.opening", "Hook", "Suggest 3 punchy opening hooks"),
    };
    static const QList<Suggestion> general{
        entry("lightbulb.fill", "Explain a concept", "Explain quantum computing in simple terms"),
        entry("doc.text.fill", "Help me write", "Help me write a professional email to my team"),
        entry("brain.fill", "Brainstorm ideas", "Brainstorm 5 creative marketing strategies"),
        entry("code.square.fill", "Debug code", "Help me debug this code"),
    };
    const QString lower = role.toLower();
    if (lower.contains(QLatin1String("sales")))
        return sales;
    if (lower.contains(QLatin1String("engineer")))
        return engineer;
    if (lower.contains(QLatin1String("writer")))
        return writer;
    return general;
}

} // namespace employeechat
