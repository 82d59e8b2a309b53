#pragma once
// "by Marrowfen · Terms · Privacy"; the links open the maker's pages.

#include <QUrl>
#include <QWidget>
#include <functional>

class LoginFooter : public QWidget {
    Q_OBJECT
public:
    LoginFooter(double size, QString webSite, std::function<void(const QUrl &)> openLink, QWidget *parent = nullptr);
};
