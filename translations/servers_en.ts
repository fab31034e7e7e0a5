<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="servers.lte.method">
        <source>Method %1</source>
        <translation>Method %1</translation>
    </message>
    <message id="servers.lte.crimea">
        <source>Crimea</source>
        <translation>Crimea</translation>
    </message>
    <message id="servers.mobile_internet">
        <source>Mobile internet</source>
        <translation>Mobile internet</translation>
    </message>
    <message id="servers.title">
        <source>Servers</source>
        <translation>Servers</translation>
    </message>
    <message id="servers.search">
        <source>Country or city</source>
        <translation>Country or city</translation>
    </message>
    <message id="servers.loading_title">
        <source>Loading servers</source>
        <translation>Loading servers</translation>
    </message>
    <message id="servers.loading_subtitle">
        <source>This takes a moment on the first start</source>
        <translation>This takes a moment on the first start</translation>
    </message>
    <message id="servers.not_found">
        <source>Nothing found</source>
        <translation>Nothing found</translation>
    </message>
    <message id="servers.pull_refresh">
        <source>Try another name, or press F5 to refresh the list</source>
        <translation>Try another name, or press F5 to refresh the list</translation>
    </message>
    <message id="servers.section.mobile">
        <source>Mobile internet</source>
        <translation>Mobile internet</translation>
    </message>
    <message id="servers.section.mobile_hint">
        <source>Servers for mobile networks that block VPNs</source>
        <translation>Servers for mobile networks that block VPNs</translation>
    </message>
    <message id="servers.section.countries">
        <source>Countries</source>
        <translation>Countries</translation>
    </message>
    <message id="servers.lte.method_hint">
        <source>If one method does not connect, try the next: carriers block them differently.</source>
        <translation>If one method does not connect, try the next: carriers block them differently.</translation>
    </message>
    <message id="servers.lte.crimea_hint">
        <source>For mobile networks in Crimea</source>
        <translation>For mobile networks in Crimea</translation>
    </message>
    <message id="servers.mobile_internet.hint">
        <source>For restricted mobile networks</source>
        <translation>For restricted mobile networks</translation>
    </message>
    <message id="servers.selected">
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message id="servers.cities_one">
        <source>%1 city</source>
        <translation>%1 city</translation>
    </message>
    <message id="servers.cities_few">
        <source>%1 cities</source>
        <translation>%1 cities</translation>
    </message>
    <message id="servers.cities_many">
        <source>%1 cities</source>
        <translation>%1 cities</translation>
    </message>
    <message id="servers.country.open_hint">
        <source>Shows the servers of this country</source>
        <translation>Shows the servers of this country</translation>
    </message>
    <message id="servers.back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="servers.refresh">
        <source>Refresh the list</source>
        <translation>Refresh the list</translation>
    </message>
    <message id="servers.close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="Premium">
        <source>Premium</source>
        <translation>Premium</translation>
    </message>
    <message id="Ping unavailable">
        <source>Ping unavailable</source>
        <translation>Ping unavailable</translation>
    </message>
    <message id="Ping %lld milliseconds">
        <source>Ping %1 milliseconds</source>
        <translation>Ping %1 milliseconds</translation>
    </message>
</context>
</TS>
