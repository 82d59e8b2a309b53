#pragma once
// The kind of a toast.

enum class ToastType { Info, Success, Warning, Error, FunctionCall, Upgrade };
