#pragma once

class XmlDocument;

// A record's file holds its fields under the top element "root"; a file
// whose top element has another name is some other file, or a damaged one.
// True for a file that holds a record, for one that could not be read (its
// reader says so) and for documents made in memory; the document's cursor
// may stand anywhere in it.
bool HasRecordRoot(XmlDocument& doc);
// The same, and a false answer is logged naming the file and its element.
bool CheckRecordRoot(XmlDocument& doc);
