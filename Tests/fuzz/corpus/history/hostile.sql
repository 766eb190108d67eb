INSERT INTO captures VALUES('wrong-kinds',X'FF00',42,X'00',7,'wide','tall','scale',X'C3',X'FFFE',-1,'long');
INSERT INTO captures VALUES('huge-text',1765500000.0,'text','2026-12/missing.png','2026-12/missing-thumb.jpg',2147483647,-2147483648,1e308,printf('%.*c',5000,'a'),printf('%.*c',100000,'w'),9223372036854775807,-1e308);
INSERT INTO captures VALUES('leaves',1.0,'area','../outside.png','2026-12/../../outside.png',10,10,1.0,'','outside',0,0);
INSERT INTO captures VALUES('../outside',2.0,'gif','2026-12/x.gif','/outside.png',10,10,1.0,'','',0,0);
INSERT INTO captures VALUES('absolute',3.0,'recording','','.',10,10,1.0,'','',0,0);
INSERT INTO captures_text VALUES('leaves','outside text');
