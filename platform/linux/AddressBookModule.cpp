// The address book module's entry, which LinuxContactsProvider resolves at
// the program's first read of the address book.

#include "platform/linux/EdsAddressBook.h"

extern "C" __attribute__((visibility("default"))) ContactsProvider *vantorix_make_address_book()
{
    return new EdsAddressBook;
}
