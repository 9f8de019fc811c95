/* An empty database. Dialect 1 keeps COUNT and SUM at the 32 bits that nodes expect. */

SET SQL DIALECT 1;
SET NAMES %CharSet%;
CREATE DATABASE '%DatabaseName%' USER '%UserName%' PASSWORD '%Password%'
    PAGE_SIZE 4096 DEFAULT CHARACTER SET %CharSet%;
