<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="tab.home">
        <source>Home</source>
        <translation>Главная</translation>
    </message>
    <message id="tab.profile">
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
    <message id="tab.support">
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message id="tab.show_sidebar">
        <source>Show sidebar</source>
        <translation>Показать боковую панель</translation>
    </message>
    <message id="tab.support_unread">
        <source>Unread replies: %1</source>
        <translation>Непрочитанных ответов: %1</translation>
    </message>
    <message id="tab.sidebar">
        <source>Sections</source>
        <translation>Разделы</translation>
    </message>
    <message id="move.title">
        <source>Move Tavik VPN to Applications?</source>
        <translation>Переместить Tavik VPN в «Программы»?</translation>
    </message>
    <message id="move.message">
        <source>The VPN can only be switched on for an app in your Applications folder. Tavik VPN will move itself there and start again.</source>
        <translation>VPN можно включить только для приложения из папки «Программы». Tavik VPN переместится туда сам и запустится снова.</translation>
    </message>
    <message id="move.action">
        <source>Move to Applications</source>
        <translation>Переместить в «Программы»</translation>
    </message>
    <message id="move.failed">
        <source>Tavik VPN could not be moved</source>
        <translation>Не удалось переместить Tavik VPN</translation>
    </message>
    <message id="common.later">
        <source>Later</source>
        <translation>Позже</translation>
    </message>
    <message id="update.message">
        <source>A new version of Tavik VPN is available.</source>
        <translation>Доступна новая версия Tavik VPN.</translation>
    </message>
</context>
</TS>
