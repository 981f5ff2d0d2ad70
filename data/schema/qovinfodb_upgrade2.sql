-- Network information database, version 1 to 2: the answer journal and the version table.
CREATE TABLE testjournal (
    hmid     INTEGER NOT NULL,
    userid   VARCHAR(10) NOT NULL,
    topid    INTEGER NOT NULL,
    ch       VARCHAR(60),
    answered TIMESTAMP NOT NULL,
    PRIMARY KEY (hmid, userid, topid)
);
CREATE INDEX testjournal_userid ON testjournal (userid);

CREATE TABLE schemaversion (
    version INTEGER NOT NULL
);
INSERT INTO schemaversion (version) VALUES (2);
