<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="KORVOTEST_TWO">
        <source>%1 then %2</source>
        <translation>%1 then %2</translation>
    </message>
    <message id="KORVOTEST_REVERSED">
        <source>%2 before %1</source>
        <translation>%2 before %1</translation>
    </message>
    <message id="KORVOTEST_ODD">
        <source>100%% of %1, %3 stays, %0 stays, trailing %</source>
        <translation>100%% of %1, %3 stays, %0 stays, trailing %</translation>
    </message>
    <message id="KORVOTEST_TEN">
        <source>%10/%1</source>
        <translation>%10/%1</translation>
    </message>
</context>
</TS>
