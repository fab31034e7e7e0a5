<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="routing.country.ru">
        <source>Russia</source>
        <translation>Russia</translation>
    </message>
    <message id="routing.country.kz">
        <source>Kazakhstan</source>
        <translation>Kazakhstan</translation>
    </message>
    <message id="routing.country.by">
        <source>Belarus</source>
        <translation>Belarus</translation>
    </message>
    <message id="routing.country.uz">
        <source>Uzbekistan</source>
        <translation>Uzbekistan</translation>
    </message>
    <message id="routing.country.ge">
        <source>Georgia</source>
        <translation>Georgia</translation>
    </message>
    <message id="routing.country.az">
        <source>Azerbaijan</source>
        <translation>Azerbaijan</translation>
    </message>
    <message id="routing.country.am">
        <source>Armenia</source>
        <translation>Armenia</translation>
    </message>
    <message id="routing.country.kg">
        <source>Kyrgyzstan</source>
        <translation>Kyrgyzstan</translation>
    </message>
    <message id="routing.country.md">
        <source>Moldova</source>
        <translation>Moldova</translation>
    </message>
    <message id="routing.country.ro">
        <source>Romania</source>
        <translation>Romania</translation>
    </message>
</context>
</TS>
