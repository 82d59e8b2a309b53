#include "WindowShape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace desktop {

QRegion boundingShape(const QString &windowId)
{
    bool ok = false;
    const uint32_t window = windowId.toUInt(&ok, 0);
    if (!ok)
        return {};
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QRegion shape;
    if (!xcb_connection_has_error(connection)) {
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        if (reply) {
            const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply);
            const int count = xcb_shape_get_rectangles_rectangles_length(reply);
            for (int i = 0; i < count; ++i)
                shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return shape;
}

} // namespace desktop
