<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GLFtpObject</name>
    <message>
        <source>yyyyMMddhhmmss</source>
        <translation>yyyyMMddhhmmss</translation>
    </message>
</context>
<context>
    <name>GLMainWidget</name>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
</context>
<context>
    <name>GLUploadStatus</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;Being submitted, please wait...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;Sending your feedback, please wait...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#ff0000;&quot;&gt;Submit error, please check your network, try again later...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#ff0000;&quot;&gt;Sending failed. Please check your network connection and try again later.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;Your problem has submitted sucessfully! &lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;We will find a solution as quickly as possible.&lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;Your problem has been submitted successfully!&lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;We will find a solution as quickly as possible.&lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Connecting to the server failed: %1</source>
        <translation>Connecting to the server failed: %1</translation>
    </message>
    <message>
        <source>Login failed: %1</source>
        <translation>Login failed: %1</translation>
    </message>
    <message>
        <source>Storing a file failed: %1</source>
        <translation>Storing a file failed: %1</translation>
    </message>
    <message>
        <source>Creating the folder failed: %1</source>
        <translation>Creating the folder failed: %1</translation>
    </message>
    <message>
        <source>The server stopped answering.</source>
        <translation>The server stopped answering.</translation>
    </message>
    <message>
        <source>What was already stored on the server has been removed.</source>
        <translation>What was already stored on the server has been removed.</translation>
    </message>
    <message>
        <source>What was already stored could not be removed from the server: %1</source>
        <translation>What was already stored could not be removed from the server: %1</translation>
    </message>
</context>
<context>
    <name>GLUserFeedbackClient</name>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600; color:#00007f;&quot;&gt;Do you have any questions or suggestions want to say to us?&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600; color:#00007f;&quot;&gt;Do you have any questions or suggestions for us?&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>QQ</source>
        <translation>QQ</translation>
    </message>
    <message>
        <source>MSN</source>
        <translation>MSN</translation>
    </message>
    <message>
        <source>Tel</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Add Pictures</source>
        <translation>Add Pictures</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#00007f;&quot;&gt;Your Contact:&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#00007f;&quot;&gt;Your contact:&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#878787;&quot;&gt;Please leave the contact information to help us quickly locate the reason of your promblem.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#878787;&quot;&gt;Please leave your contact details so that we can find the cause of your problem quickly.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Each picture size must less than 1M bytes!</source>
        <translation>Each picture must be 1 MB or smaller.</translation>
    </message>
    <message>
        <source>File size must less than 5M bytes!</source>
        <translation>All attachments together must be 5 MB or smaller.</translation>
    </message>
    <message>
        <source>This file has been added!</source>
        <translation>This file is already attached.</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Only support uploading 3 pictures!</source>
        <translation>You can attach up to 3 pictures.</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Image Files(*.jpg *.png *.gif *.bmp)</source>
        <translation>Image files (*.jpg *.png *.gif *.bmp)</translation>
    </message>
    <message>
        <source>Only support uploading 3 attachments!</source>
        <translation>You can attach up to 3 files.</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>Cannot attach %1: it is not a regular file.</source>
        <translation>Cannot attach %1: it is not a regular file.</translation>
    </message>
    <message>
        <source>Cannot find the file %1.</source>
        <translation>Cannot find the file %1.</translation>
    </message>
    <message>
        <source>Cannot read the file %1.</source>
        <translation>Cannot read the file %1.</translation>
    </message>
    <message>
        <source>The file %1 changed while it was being checked. Please submit again.</source>
        <translation>The file %1 changed while it was being checked. Please submit again.</translation>
    </message>
    <message>
        <source>Write your question or suggestion first</source>
        <translation>Write your question or suggestion first</translation>
    </message>
    <message>
        <source>Add a contact so we can answer you</source>
        <translation>Add a contact so we can answer you</translation>
    </message>
    <message>
        <source>Attach diagnostics</source>
        <translation>Attach diagnostics</translation>
    </message>
    <message>
        <source>Waiting for the diagnostics</source>
        <translation>Waiting for the diagnostics</translation>
    </message>
    <message>
        <source>Asking overlaydesk for its diagnostics...</source>
        <translation>Asking overlaydesk for its diagnostics...</translation>
    </message>
    <message>
        <source>overlaydesk is not running: start it, then tick the box again.</source>
        <translation>overlaydesk is not running: start it, then tick the box again.</translation>
    </message>
    <message>
        <source>The diagnostics channel belongs to another user: nothing was attached.</source>
        <translation>The diagnostics channel belongs to another user: nothing was attached.</translation>
    </message>
    <message>
        <source>overlaydesk did not send its diagnostics in time. Tick the box again to retry.</source>
        <translation>overlaydesk did not send its diagnostics in time. Tick the box again to retry.</translation>
    </message>
    <message>
        <source>overlaydesk's diagnostics are larger than 4 MB: nothing was attached.</source>
        <translation>overlaydesk's diagnostics are larger than 4 MB: nothing was attached.</translation>
    </message>
    <message>
        <source>What came back was not a diagnostics archive: nothing was attached.</source>
        <translation>What came back was not a diagnostics archive: nothing was attached.</translation>
    </message>
    <message>
        <source>overlaydesk could not make its diagnostics: %1</source>
        <translation>overlaydesk could not make its diagnostics: %1</translation>
    </message>
    <message>
        <source>The connection to overlaydesk broke off. Tick the box again to retry.</source>
        <translation>The connection to overlaydesk broke off. Tick the box again to retry.</translation>
    </message>
</context>
</TS>
