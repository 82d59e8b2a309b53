#pragma once
// Card panels without a window: they remember what the controller did to
// them. Used where no widget application runs, and by tests.

#include "floatingbar/CardSurface.h"

#include <map>
#include <memory>
#include <vector>

class MemoryCardSurface : public CardSurface {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override { m_frame = f; }
    double alpha() const override { return m_alpha; }
    void setAlpha(double a) override { m_alpha = a; }
    void animate(std::optional<QRectF> f, std::optional<double> a, int durationMs, Curve curve) override
    {
        if (f)
            m_frame = *f;
        if (a)
            m_alpha = *a;
        lastAnimationMs = durationMs;
        lastCurve = curve;
        ++animations;
    }
    bool isVisible() const override { return shown && !closed; }
    void orderFrontRegardless() override { shown = true; }
    void dispose() override { closed = true; }

    NotificationCardContent content;
    NotificationCardCallbacks callbacks;
    NotificationCardSpec spec;
    bool shown = false;
    bool closed = false;
    int lastAnimationMs = -1;
    Curve lastCurve = Curve::Default;
    int animations = 0;

private:
    QRectF m_frame;
    double m_alpha = 1;
};

// The controller owns (and deletes) its panels; the factory keeps each
// panel's record alive for inspection after the card has gone.
class MemoryCardSurfaces : public CardSurfaceFactory {
public:
    std::unique_ptr<CardSurface> makeCard(const NotificationCardContent &content,
                                          const NotificationCardCallbacks &callbacks,
                                          const NotificationCardSpec &spec) override
    {
        auto s = std::make_shared<MemoryCardSurface>();
        s->content = content;
        s->callbacks = callbacks;
        s->spec = spec;
        m_kept.push_back(s);
        made.push_back(s.get());
        auto handle = std::make_unique<Handle>(s);
        m_byHandle[handle.get()] = s.get();
        return handle;
    }
    std::vector<MemoryCardSurface *> made;
    // The record behind a panel the controller holds.
    MemoryCardSurface *record(const CardSurface *panel) const
    {
        auto it = m_byHandle.find(panel);
        return it == m_byHandle.end() ? nullptr : it->second;
    }

private:
    class Handle : public CardSurface {
    public:
        explicit Handle(std::shared_ptr<MemoryCardSurface> s) : m_s(std::move(s)) {}
        QRectF frame() const override { return m_s->frame(); }
        void setFrame(const QRectF &f) override { m_s->setFrame(f); }
        double alpha() const override { return m_s->alpha(); }
        void setAlpha(double a) override { m_s->setAlpha(a); }
        void animate(std::optional<QRectF> f, std::optional<double> a, int ms, Curve c) override
        {
            m_s->animate(f, a, ms, c);
        }
        bool isVisible() const override { return m_s->isVisible(); }
        void orderFrontRegardless() override { m_s->orderFrontRegardless(); }
        void dispose() override { m_s->dispose(); }

    private:
        std::shared_ptr<MemoryCardSurface> m_s;
    };
    std::vector<std::shared_ptr<MemoryCardSurface>> m_kept;
    std::map<const CardSurface *, MemoryCardSurface *> m_byHandle;
};
