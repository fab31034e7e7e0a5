<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="connect.slow">
        <source>Connecting is taking longer than usual…</source>
        <translation>Connecting is taking longer than usual…</translation>
    </message>
    <message id="connect.trying_protocol">
        <source>Trying %1…</source>
        <translation>Trying %1…</translation>
    </message>
    <message id="connect.trying_bypass">
        <source>Trying a server for restricted mobile networks…</source>
        <translation>Trying a server for restricted mobile networks…</translation>
    </message>
    <message id="connect.trying_lte_entry">
        <source>Trying another LTE entry…</source>
        <translation>Trying another LTE entry…</translation>
    </message>
</context>
</TS>
