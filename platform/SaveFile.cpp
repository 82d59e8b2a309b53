#include "platform/SaveFile.h"

#include <QSaveFile>

namespace savefile {

bool commitWhole(QSaveFile &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        file.commit(); // only removes the new file
        return false;
    }
    return file.commit();
}

} // namespace savefile
