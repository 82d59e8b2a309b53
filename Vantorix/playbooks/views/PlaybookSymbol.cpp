#include "playbooks/views/PlaybookSymbol.h"

#include "settings/components/views/ComponentGlyph.h"
#include "settings/components/views/DesktopSymbol.h"

namespace playbooksymbol {

bool isKnown(const QString &symbol)
{
    return !desktopsymbol::iconName(symbol).isEmpty() || componentglyph::isKnown(symbol);
}

void paint(QPainter &p, const QRectF &box, const QString &symbol, const QColor &colour, double size)
{
    if (!desktopsymbol::iconName(symbol).isEmpty())
        desktopsymbol::paint(p, box, symbol, colour, size);
    else if (componentglyph::isKnown(symbol))
        componentglyph::paint(p, box, symbol, colour, size);
}

} // namespace playbooksymbol
