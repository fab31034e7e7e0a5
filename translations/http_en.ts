<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>http</name>
    <message id="http.cancelled">
        <source>The request was cancelled.</source>
        <translation>The request was cancelled.</translation>
    </message>
    <message id="http.bad_url">
        <source>The address is not valid.</source>
        <translation>The address is not valid.</translation>
    </message>
    <message id="http.timed_out">
        <source>The request timed out.</source>
        <translation>The request timed out.</translation>
    </message>
    <message id="http.unsupported_url">
        <source>Only http and https addresses can be loaded.</source>
        <translation>Only http and https addresses can be loaded.</translation>
    </message>
    <message id="http.cannot_find_host">
        <source>The server's name could not be found.</source>
        <translation>The server's name could not be found.</translation>
    </message>
    <message id="http.cannot_connect">
        <source>The server could not be reached.</source>
        <translation>The server could not be reached.</translation>
    </message>
    <message id="http.connection_lost">
        <source>The connection to the server was lost.</source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message id="http.too_many_redirects">
        <source>The server redirected too many times.</source>
        <translation>The server redirected too many times.</translation>
    </message>
    <message id="http.not_connected">
        <source>There is no network connection.</source>
        <translation>There is no network connection.</translation>
    </message>
    <message id="http.bad_redirect">
        <source>The server redirected to an address that is not valid.</source>
        <translation>The server redirected to an address that is not valid.</translation>
    </message>
    <message id="http.bad_response">
        <source>The server's reply could not be used.</source>
        <translation>The server's reply could not be used.</translation>
    </message>
    <message id="http.proxy_credentials">
        <source>A proxy asked for credentials.</source>
        <translation>A proxy asked for credentials.</translation>
    </message>
    <message id="http.too_large">
        <source>The reply is larger than allowed.</source>
        <translation>The reply is larger than allowed.</translation>
    </message>
    <message id="http.secure_connection_failed">
        <source>A secure connection to the server could not be made. Check your network and try again.</source>
        <translation>A secure connection to the server could not be made. Check your network and try again.</translation>
    </message>
    <message id="http.certificate_expired">
        <source>The server's certificate has expired. Check the date and time of this computer, then try again.</source>
        <translation>The server's certificate has expired. Check the date and time of this computer, then try again.</translation>
    </message>
    <message id="http.certificate_invalid">
        <source>The server's certificate is not valid.</source>
        <translation>The server's certificate is not valid.</translation>
    </message>
    <message id="http.certificate_unknown_root">
        <source>The server's certificate was not issued by a trusted authority.</source>
        <translation>The server's certificate was not issued by a trusted authority.</translation>
    </message>
    <message id="http.certificate_not_yet_valid">
        <source>The server's certificate is not valid yet.</source>
        <translation>The server's certificate is not valid yet.</translation>
    </message>
    <message id="http.cannot_write_file">
        <source>The downloaded file could not be written.</source>
        <translation>The downloaded file could not be written.</translation>
    </message>
    <message id="http.failed">
        <source>The request failed. Try again.</source>
        <translation>The request failed. Try again.</translation>
    </message>
</context>
</TS>
