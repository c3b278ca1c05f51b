'''''
A ''' inside
''''';