#include "localmodels/DaemonProcess.h"

#include "moc_DaemonProcess.cpp"
