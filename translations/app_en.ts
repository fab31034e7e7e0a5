<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="tab.home">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="tab.profile">
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message id="tab.support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="tab.show_sidebar">
        <source>Show sidebar</source>
        <translation>Show sidebar</translation>
    </message>
    <message id="tab.support_unread">
        <source>Unread replies: %1</source>
        <translation>Unread replies: %1</translation>
    </message>
    <message id="tab.sidebar">
        <source>Sections</source>
        <translation>Sections</translation>
    </message>
    <message id="move.title">
        <source>Move Tavik VPN to Applications?</source>
        <translation>Move Tavik VPN to Applications?</translation>
    </message>
    <message id="move.message">
        <source>The VPN can only be switched on for an app in your Applications folder. Tavik VPN will move itself there and start again.</source>
        <translation>The VPN can only be switched on for an app in your Applications folder. Tavik VPN will move itself there and start again.</translation>
    </message>
    <message id="move.action">
        <source>Move to Applications</source>
        <translation>Move to Applications</translation>
    </message>
    <message id="move.failed">
        <source>Tavik VPN could not be moved</source>
        <translation>Tavik VPN could not be moved</translation>
    </message>
    <message id="common.later">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="update.message">
        <source>A new version of Tavik VPN is available.</source>
        <translation>A new version of Tavik VPN is available.</translation>
    </message>
</context>
</TS>
